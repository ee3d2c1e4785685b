/*
 * Fills the application's two dispatch tables: the login and agreement codes are accepted before
 * login, and the keep-alive code, answered with an empty reply, serves logged-in clients.
 */
#include "core/Handlers.h"

#include "accounts/Login.h"
#include "core/CMyApplication.h"
#include "core/Replies.h"
#include "protocol/TransactionCodes.h"
#include "protocol/UFieldData.h"
#include "protocol/UTransaction.h"

namespace cvs {
namespace {

// 500: answered with an empty reply and nothing else.
void KeepAlive(CMyApplication&, SMyClient&, URequestHandle& request, UFieldData&) {
  ReplyEmpty(request);
}

}  // namespace

void RegisterServerHandlers(CMyApplication& app) {
  app.RegisterLoginHandler(kTranLogin, &HandleLogin);
  app.RegisterLoginHandler(kTranAgreed, &HandleAgreed);
  app.RegisterHandler(kTranKeepAlive, &KeepAlive);
}

}  // namespace cvs
