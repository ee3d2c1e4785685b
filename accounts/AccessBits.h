// accounts/AccessBits.h
// The numbers of the defined access bits (0..40) and the reply text that a guarded operation sends
// when the requesting session lacks its bit. Bits 41..63 are undefined but kept as stored.
// Texts are the server's own, in Mac OS Roman ("\xD2"/"\xD3" are the curly quotes).
#pragma once

#include <string_view>

namespace cvs {

enum AccessBit : int {
  accDeleteFile = 0,
  accUploadFile = 1,
  accDownloadFile = 2,
  accRenameFile = 3,
  accMoveFile = 4,
  accCreateFolder = 5,
  accDeleteFolder = 6,
  accRenameFolder = 7,
  accMoveFolder = 8,
  accReadChat = 9,   // chat lines are silently not delivered without it
  accSendChat = 10,  // its refusal goes out as a 104 server message, not as an error reply
  accOpenChat = 11,
  accReserved12 = 12,  // never tested
  accReserved13 = 13,  // never tested
  accCreateAccount = 14,
  accDeleteAccount = 15,
  accReadAccount = 16,
  accModifyAccount = 17,
  accReserved18 = 18,  // never tested
  accReserved19 = 19,  // never tested
  accNewsReadArticle = 20,
  accNewsPostArticle = 21,
  accDisconnectUser = 22,
  accCannotBeDisconnected = 23,
  accGetClientInfo = 24,
  accUploadAnywhere = 25,  // refused with the upload-folder texts of the transfer handlers
  accAnyName = 26,         // the user list shows the chosen nickname
  accNoAgreement = 27,     // the agreement is not shown at login
  accSetFileComment = 28,
  accSetFolderComment = 29,
  accViewDropBoxes = 30,  // refused with the drop-box texts of the file handlers
  accMakeAlias = 31,
  accBroadcast = 32,
  accNewsDeleteArticle = 33,
  accNewsCreateCategory = 34,
  accNewsDeleteCategory = 35,
  accNewsCreateBundle = 36,
  accNewsDeleteBundle = 37,
  accUploadFolder = 38,
  accDownloadFolder = 39,
  accSendMessage = 40,
};

inline constexpr int kLastAccessBit = accSendMessage;

// Refusal texts, one per guarded bit.
inline constexpr std::string_view kNoDeleteFileText = "You are not allowed to delete files.";
inline constexpr std::string_view kNoUploadFileText = "You are not allowed to upload files.";
inline constexpr std::string_view kNoDownloadFileText = "You are not allowed to download files.";
inline constexpr std::string_view kNoRenameFileText = "You are not allowed to rename files.";
inline constexpr std::string_view kNoMoveFileText = "You are not allowed to move files.";
inline constexpr std::string_view kNoCreateFolderText = "You are not allowed to create folders.";
inline constexpr std::string_view kNoDeleteFolderText = "You are not allowed to delete folders.";
inline constexpr std::string_view kNoRenameFolderText = "You are not allowed to rename folders.";
inline constexpr std::string_view kNoMoveFolderText = "You are not allowed to move folders.";
inline constexpr std::string_view kNoSendChatText = "You are not allowed to participate in chat.";
inline constexpr std::string_view kNoOpenChatText = "You are not allowed to create a new chat.";
inline constexpr std::string_view kNoCreateAccountText =
    "You are not allowed to create new accounts.";
inline constexpr std::string_view kNoDeleteAccountText = "You are not allowed to delete accounts.";
inline constexpr std::string_view kNoReadAccountText =
    "You are not allowed to get account information.";
// Bit 16 guards listing the accounts as well; the list refusal has its own text.
inline constexpr std::string_view kNoListAccountsText =
    "You are not allowed to administer accounts.";
inline constexpr std::string_view kNoModifyAccountText =
    "You are not allowed to modify account information.";
inline constexpr std::string_view kNoNewsReadArticleText = "You are not allowed to read articles.";
inline constexpr std::string_view kNoNewsPostArticleText = "You are not allowed to post articles.";
inline constexpr std::string_view kNoDisconnectUserText =
    "You are not allowed to disconnect users.";
// A format for the bounded formatter: %#s is the protected user's shown name.
inline constexpr std::string_view kCannotBeDisconnectedFormat =
    "You are not allowed to disconnect user \xD2%#s\xD3 (user is protected).";
inline constexpr std::string_view kNoGetClientInfoText =
    "You are not allowed to get client information.";
inline constexpr std::string_view kNoSetFileCommentText =
    "You are not allowed set comments for files.";
inline constexpr std::string_view kNoSetFolderCommentText =
    "You are not allowed set comments for folders.";
inline constexpr std::string_view kNoMakeAliasText = "You are not allowed to make aliases.";
inline constexpr std::string_view kNoBroadcastText = "You are not allowed to broadcast.";
inline constexpr std::string_view kNoNewsDeleteArticleText =
    "You are not allowed to delete articles.";
inline constexpr std::string_view kNoNewsCreateCategoryText =
    "You are not allowed to create news categories.";
inline constexpr std::string_view kNoNewsDeleteCategoryText =
    "You are not allowed to delete news categories.";
inline constexpr std::string_view kNoNewsCreateBundleText =
    "You are not allowed to create news bundles.";
inline constexpr std::string_view kNoNewsDeleteBundleText =
    "You are not allowed to delete news bundles.";
inline constexpr std::string_view kNoUploadFolderText = "You are not allowed to upload folders.";
inline constexpr std::string_view kNoDownloadFolderText =
    "You are not allowed to download folders.";
inline constexpr std::string_view kNoSendMessageText =
    "You are not allowed to send private messages.";

}  // namespace cvs
