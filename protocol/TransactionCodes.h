// protocol/TransactionCodes.h
// The protocol's vocabulary: the transaction codes the server handles or sends, and the field
// ids shared by several kinds of transaction. Both travel as 16-bit big-endian numbers. Fields
// that only one kind of transaction uses are named beside its handler.
#pragma once

#include <cstdint>

namespace cvs {

// --- Transactions sent by clients and handled by the server ------------------------------------
// Before login only kTranLogin and kTranAgreed are accepted.
inline constexpr std::uint16_t kTranGetNews = 101;          // get the flat news
inline constexpr std::uint16_t kTranPostNews = 103;         // post to the flat news
inline constexpr std::uint16_t kTranSendChat = 105;         // a chat line, public or private
inline constexpr std::uint16_t kTranLogin = 107;            // log in
inline constexpr std::uint16_t kTranSendPrivateMsg = 108;   // send a private message
inline constexpr std::uint16_t kTranDisconnectUser = 110;   // disconnect (and maybe ban) a user
inline constexpr std::uint16_t kTranOpenPrivateChat = 112;  // open a private chat with a user
// 113 travels both ways: a client invites a user to its private chat, and the server passes the
// invitation on to the invited user (fields kFieldChatId, kFieldUserId, kFieldUserName).
inline constexpr std::uint16_t kTranInviteToChat = 113;
inline constexpr std::uint16_t kTranDeclineChat = 114;     // decline a chat invitation
inline constexpr std::uint16_t kTranJoinChat = 115;        // join a private chat
inline constexpr std::uint16_t kTranLeaveChat = 116;       // leave a private chat
inline constexpr std::uint16_t kTranSetChatSubject = 120;  // set a private chat's subject
inline constexpr std::uint16_t kTranAgreed = 121;          // agreement accepted; name, icon
inline constexpr std::uint16_t kTranListFolder = 200;      // list a folder
inline constexpr std::uint16_t kTranDownloadFile = 202;    // download a file
inline constexpr std::uint16_t kTranUploadFile = 203;      // upload a file
inline constexpr std::uint16_t kTranDeleteFile = 204;      // delete a file or folder
inline constexpr std::uint16_t kTranNewFolder = 205;       // create a folder
inline constexpr std::uint16_t kTranGetFileInfo = 206;     // file or folder information
inline constexpr std::uint16_t kTranSetFileInfo = 207;     // change file or folder information
inline constexpr std::uint16_t kTranMoveFile = 208;        // move a file or folder
inline constexpr std::uint16_t kTranMakeAlias = 209;       // make an alias
inline constexpr std::uint16_t kTranDownloadFolder = 210;  // download a folder
inline constexpr std::uint16_t kTranDownloadBanner = 212;  // get the download banner
inline constexpr std::uint16_t kTranUploadFolder = 213;    // upload a folder
inline constexpr std::uint16_t kTranCancelDownload = 214;  // cancel a download by reference
inline constexpr std::uint16_t kTranGetUserList = 300;     // get the user list
inline constexpr std::uint16_t kTranGetUserInfo = 303;     // information about a user
inline constexpr std::uint16_t kTranSetUserInfo = 304;     // set one's own user information
inline constexpr std::uint16_t kTranListAccounts = 348;    // list the accounts
inline constexpr std::uint16_t kTranUpdateAccounts = 349;  // a batch of account changes
inline constexpr std::uint16_t kTranNewAccount = 350;      // create an account
inline constexpr std::uint16_t kTranDeleteAccount = 351;   // delete an account
inline constexpr std::uint16_t kTranGetAccount = 352;      // read an account
inline constexpr std::uint16_t kTranSetAccount = 353;      // modify an account
// 355 travels both ways: a client sends a broadcast, and the server passes it on to everybody
// (fields kFieldUserId, kFieldUserName, kFieldData).
inline constexpr std::uint16_t kTranBroadcast = 355;
inline constexpr std::uint16_t kTranListNewsBundle = 370;     // list a threaded news bundle
inline constexpr std::uint16_t kTranListNewsArticles = 371;   // list a news category's articles
inline constexpr std::uint16_t kTranDeleteNewsItem = 380;     // delete a news bundle or category
inline constexpr std::uint16_t kTranNewNewsBundle = 381;      // create a news bundle
inline constexpr std::uint16_t kTranNewNewsCategory = 382;    // create a news category
inline constexpr std::uint16_t kTranGetNewsArticle = 400;     // read a news article
inline constexpr std::uint16_t kTranPostNewsArticle = 410;    // post a news article
inline constexpr std::uint16_t kTranDeleteNewsArticle = 411;  // delete a news article
inline constexpr std::uint16_t kTranKeepAlive = 500;          // answered with an empty reply

// --- Transactions the server sends on its own (no reply expected) ------------------------------
// Also kTranInviteToChat (113) and kTranBroadcast (355) above.
inline constexpr std::uint16_t kTranServerMessage = 104;   // message from the server or a user
inline constexpr std::uint16_t kTranChatMessage = 106;     // a chat line
inline constexpr std::uint16_t kTranShowAgreement = 109;   // show the agreement
inline constexpr std::uint16_t kTranDisconnectMsg = 111;   // the server is shutting down
inline constexpr std::uint16_t kTranChatUserJoined = 117;  // a user joined a private chat
inline constexpr std::uint16_t kTranChatUserLeft = 118;    // a user left a private chat
inline constexpr std::uint16_t kTranChatSubject = 119;     // a private chat's subject changed
inline constexpr std::uint16_t kTranServerBanner = 122;    // the server's banner
inline constexpr std::uint16_t kTranQueuePosition = 211;   // a queued download's position
inline constexpr std::uint16_t kTranUserChange = 301;      // a user joined or changed
inline constexpr std::uint16_t kTranUserLeave = 302;       // a user left
inline constexpr std::uint16_t kTranUserAccess = 354;      // your access privileges

// --- Field ids shared by several transactions --------------------------------------------------
// "Text" fields hold the characters without length byte or terminator; "integer" fields hold 2
// bytes below 65536 and 4 bytes otherwise (UFieldData::AddInteger).
inline constexpr std::uint16_t kFieldErrorText = 100;        // text: message of an error reply
inline constexpr std::uint16_t kFieldData = 101;             // text or bytes: the main text
inline constexpr std::uint16_t kFieldUserName = 102;         // text: shown name, nickname, account
inline constexpr std::uint16_t kFieldUserId = 103;           // integer: 16-bit id of a session
inline constexpr std::uint16_t kFieldUserIcon = 104;         // integer: icon number
inline constexpr std::uint16_t kFieldUserLogin = 105;        // bytes, each complemented
inline constexpr std::uint16_t kFieldUserPassword = 106;     // bytes, each complemented
inline constexpr std::uint16_t kFieldRefNum = 107;           // 4 bytes: a transfer's reference
inline constexpr std::uint16_t kFieldTransferSize = 108;     // integer: bytes on the transfer link
inline constexpr std::uint16_t kFieldChatOptions = 109;      // integer: 1 = action line / notice
inline constexpr std::uint16_t kFieldUserAccess = 110;       // 8 bytes: the access set
inline constexpr std::uint16_t kFieldUserFlags = 112;        // integer: a session's flags word
inline constexpr std::uint16_t kFieldOptions = 113;          // integer: meaning per transaction
inline constexpr std::uint16_t kFieldChatId = 114;           // integer: private chat id
inline constexpr std::uint16_t kFieldChatSubject = 115;      // text: private chat subject
inline constexpr std::uint16_t kFieldWaitingCount = 116;     // integer: queue position, 0 = none
inline constexpr std::uint16_t kFieldBannerType = 152;       // 4 bytes: the banner's type code
inline constexpr std::uint16_t kFieldBannerUrl = 153;        // text: the banner's URL
inline constexpr std::uint16_t kFieldNoAgreement = 154;      // integer: 1 = no agreement to show
inline constexpr std::uint16_t kFieldVersion = 160;          // integer: client or server version
inline constexpr std::uint16_t kFieldLoginReserved = 161;    // integer: always 0 in a login reply
inline constexpr std::uint16_t kFieldServerName = 162;       // text: the server's name
inline constexpr std::uint16_t kFieldFileName = 201;         // text: a file or folder name
inline constexpr std::uint16_t kFieldFilePath = 202;         // path record: a folder path
inline constexpr std::uint16_t kFieldResumeData = 203;       // record: where a transfer resumes
inline constexpr std::uint16_t kFieldTransferOptions = 204;  // integer: 1 resume, 2 view
inline constexpr std::uint16_t kFieldFileSize = 207;         // integer: size of a file's data
inline constexpr std::uint16_t kFieldAutoReply = 215;        // text: the automatic reply
inline constexpr std::uint16_t kFieldUserListEntry = 300;    // record: one user of the user list

}  // namespace cvs
