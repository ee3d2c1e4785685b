// accounts/Agreement.h
// The agreement shown after login (109): the text of "Agreement.txt" in the program folder, held
// by the application.
#pragma once

#include <string_view>

namespace cvs {

class CMyApplication;

inline constexpr std::string_view kAgreementFileName = "Agreement.txt";

// Drops the agreement held by `app` and loads "Agreement.txt" from its program folder in its
// place (files/ServerFileLoader.h: at most 65,535 bytes for a text file, CR LF turned into CR).
// Tells the outcome on the console: "Loaded file ..." ("Reloaded file ..." when `isReload`),
// "Could not find file ...", "Could not load file ..." or, under the title "Attention", that the
// file is too large; in those three cases there is no agreement afterwards. Never raises.
void ReloadAgreement(CMyApplication& app, bool isReload);

}  // namespace cvs
