/*
 * Runs the offline prefs command: with no arguments it prints every setting, and with "set NAME
 * VALUE" it drives one edit through the same accept and apply steps as the Options dialog. It
 * refuses to run while a running server holds the data folder lock. The exit status is 0 on
 * success, 1 for bad usage, an unknown name, a refused value or a save error, and 2 when the
 * folder is locked.
 */
#include "console/PrefsCommand.h"

#include "config/PrefsEdit.h"
#include "config/PrefsFile.h"
#include "config/PrefsSettings.h"
#include "console/DataFolderLock.h"
#include "core/CMyApplication.h"
#include "core/MacRoman.h"
#include "core/UClock.h"
#include "core/UError.h"
#include "net/UEventLoop.h"

namespace cvs {
namespace {

void PrintSettings(const SMyServerPrefs& prefs, std::ostream& out) {
  for (const SMyPrefsSetting& setting : PrefsSettings()) {
    // Stored texts are Mac Roman bytes, so they are converted to UTF-8 for the terminal; passwords
    // appear as the mask.
    out << setting.label << " [" << setting.key << "] = "
        << MacRomanToUtf8(GetPrefsSettingText(prefs, setting)) << "\n";
  }
}

}  // namespace

int RunPrefsCommand(const std::filesystem::path& dataFolder, const std::vector<std::string>& args,
                    std::ostream& out, std::ostream& err) {
  DataFolderLock lock(dataFolder);
  if (!lock.Held()) {
    err << "cvserver: a server is running on " << dataFolder
        << "; stop it before changing its settings\n";
    return 2;
  }
  if (args.empty()) {
    PrintSettings(LoadPrefs(dataFolder), out);
    return 0;
  }
  if (args.size() != 3 || args[0] != "set") {
    err << "usage: cvserver --data DIR prefs [set NAME VALUE]\n";
    return 1;
  }

  // The same path as the Options dialog: load, check the edit, apply, save.
  UEventLoop loop;
  USystemClock clock;
  SMyAppOptions options;
  options.dataFolder = dataFolder;
  options.savePrefsOnQuit = false;
  CMyApplication app(loop, clock, std::move(options));
  app.Prefs() = LoadPrefs(dataFolder);
  // The value is converted to Mac Roman before the edit, so it is stored in the record's encoding.
  SMyPrefsEdit edit{args[1], Utf8ToMacRoman(args[2])};
  SMyPrefsEditResult result = AcceptPrefsEdit(app.Prefs(), std::span(&edit, 1));
  if (!result.unknown.empty()) {
    err << "cvserver: no setting is called \"" << args[1] << "\"; \"cvserver prefs\" lists them\n";
    return 1;
  }
  if (!result.refused.empty()) {
    err << "cvserver: \"" << args[2] << "\" is not a valid value for " << args[1]
        << "; the setting keeps its value\n";
    return 1;
  }
  try {
    std::string notice = app.ApplyOptions(result.prefs);
    if (!notice.empty()) out << notice << "\n";
  } catch (const UError& e) {
    err << "cvserver: cannot save the settings: " << e.Description() << " (" << e.IdentityText()
        << ")\n";
    return 1;
  }
  if (result.listingCleared) {
    out << "Tracker listing switched off: it needs a server name and a tracker address.\n";
  }
  // The value shown is read back from the applied record, so text that was cut, cleaned or
  // replaced appears as stored.
  const SMyPrefsSetting* setting = FindPrefsSetting(args[1]);
  out << setting->label << " = " << MacRomanToUtf8(GetPrefsSettingText(app.Prefs(), *setting))
      << "\n";
  return 0;
}

}  // namespace cvs
