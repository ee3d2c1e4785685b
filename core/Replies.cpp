/*
 * Sends the replies that transaction handlers use. Both error forms go through SendError, which
 * puts the text in the error-text field, sets error code 1 and sends the reply. ReplyEmpty sends
 * an empty field list.
 */
#include "core/Replies.h"

#include "core/UError.h"
#include "protocol/TransactionCodes.h"
#include "protocol/UFieldData.h"
#include "protocol/UTransaction.h"

namespace cvs {
namespace {

void SendError(URequestHandle& request, std::string_view text) {
  UFieldData reply;
  reply.AddString(kFieldErrorText, text);
  UTransaction::SetError(request, 1);
  UTransaction::SendReply(request, reply);
}

}  // namespace

void ReplyErrorText(URequestHandle& request, std::string_view format,
                    std::initializer_list<UFormatArg> args) {
  SendError(request, UFormat(kErrorTextLimit, format, args));
}

void ReplyErrorDetails(URequestHandle& request, const UError& error, std::string_view format,
                       std::initializer_list<UFormatArg> args) {
  // The formatted part is cut to 1024 bytes. The whole text is cut again after the description and
  // identity are appended, so a long message can shorten or drop those details.
  std::string text = UFormat(kErrorDetailsLimit, format, args);
  text += '\r';
  text += error.Description();
  text += '\r';
  text += error.IdentityText();
  SendError(request, std::string_view(text).substr(0, kErrorDetailsLimit));
}

void ReplyEmpty(URequestHandle& request) {
  UFieldData empty;
  UTransaction::SendReply(request, empty);
}

}  // namespace cvs
