// core/Handlers.h
// The dispatch table: which handler serves which transaction code.
#pragma once

namespace cvs {

class CMyApplication;

// Registers the handler of every transaction the server serves, before and after login.
void RegisterServerHandlers(CMyApplication& app);

}  // namespace cvs
