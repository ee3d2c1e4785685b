/*
 * Tests the settings table, which gives each preference a key and a label, and the text layer over
 * it. FindPrefsSetting finds a row by either name. SetPrefsSettingText parses and stores text and
 * reports whether it was taken. GetPrefsSettingText shows the stored value, masking secrets.
 * AcceptPrefsEdit applies a list of named edits and reports refused and unknown names, and
 * ComparePrefs tells which follow-up actions a change needs.
 */
#include "config/PrefsSettings.h"

#include <gtest/gtest.h>

#include <set>

#include "config/PrefsEdit.h"

namespace cvs {
namespace {

// Keys must be unique, and both the key and the label must lead back to the very same row pointer.
TEST(PrefsSettings, EveryRowIsFoundByKeyAndLabel) {
  std::set<std::string_view> keys;
  for (const SMyPrefsSetting& setting : PrefsSettings()) {
    EXPECT_TRUE(keys.insert(setting.key).second) << setting.key;
    EXPECT_EQ(FindPrefsSetting(setting.key), &setting);
    EXPECT_EQ(FindPrefsSetting(setting.label), &setting);
  }
  EXPECT_EQ(FindPrefsSetting("Name"), FindPrefsSetting("Name:"));  // colon optional
  EXPECT_EQ(FindPrefsSetting("Server port number"), FindPrefsSetting("port"));
  EXPECT_EQ(FindPrefsSetting("Nmae:"), nullptr);
}

// Each case starts from a default record, so a refused text leaves the default in place and that
// default is what is shown.
TEST(PrefsSettings, SetThenGetText) {
  // Texts longer than a field's limit are cut and still count as taken. Addresses keep only their
  // first word. Toggles take on or off in any letter case and show lowercase. An empty admin login
  // is taken but shown as admin.
  struct Case {
    std::string_view setting;
    std::string_view text;
    // Whether SetPrefsSettingText accepted the text.
    bool taken;
    std::string_view shown;  // text shown afterwards
  };
  // Ports run from 1 to 65532 after trimming spaces, because 65532 plus three is 65535. Signs,
  // letters, empty text and the 15-digit zero-padded 6000 are refused. An IP text with a bad,
  // missing or extra field is refused, yet its fields are still stored, with bad or missing ones
  // as 0 and extras dropped.
  const Case kCases[] = {
      {"Server port number:", "6000", true, "6000"},
      {"Server port number:", " 6001 ", true, "6001"},
      {"Server port number:", "0", false, "5500"},      // cannot be entered
      {"Server port number:", "65533", false, "5500"},  // its three neighbours must be ports
      {"Server port number:", "65532", true, "65532"},
      {"Server port number:", "55x", false, "5500"},
      {"Server port number:", "", false, "5500"},
      {"Server port number:", "-1", false, "5500"},
      {"Server port number:", "000000000006000", false, "5500"},
      {"max-downloads", "65534", true, "65534"},
      {"max-downloads", "65535", false, "100"},
      {"max-downloads-per-client", "0", false, "10"},
      {"Maximum simultaneous connections/IP:", "0", true, "0"},  // no limit
      {"Name:", "My Server", true, "My Server"},
      {"Name:", std::string_view("0123456789012345678901234567890123456789"), true,
       "0123456789012345678901234567890"},
      {"Admin Account Login:", "", true, "admin"},
      {"Admin Account Login:", "boss", true, "boss"},
      {"URL:", "  http://a.example/x y", true, "http://a.example/x"},
      {"Tracker 2 Address", " t.example:5498 second", true, "t.example:5498"},
      {"Log Downloads to file", "on", true, "on"},
      {"Confirm Quit", "OFF", true, "off"},
      {"Play Sounds", "maybe", false, "on"},
      {"Banner mode", "local", true, "Local"},
      {"Banner mode", "elsewhere", false, "Remote"},
      {"Server IP:", "192.168.0.10", true, "192.168.0.10"},
      {"Server IP:", "10.300.1.x", false, "10.0.1.0"},  // invalid fields become 0
      {"Server IP:", "1.2", false, "1.2.0.0"},
      {"Server IP:", "1.2.3.4.5", false, "1.2.3.0"},
      {"Tracker 1 Password", "secret", true, kMaskedSecretText},
      {"Tracker 1 Password", "", true, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.setting) + " = " + std::string(c.text));
    const SMyPrefsSetting* setting = FindPrefsSetting(c.setting);
    ASSERT_NE(setting, nullptr);
    SMyServerPrefs prefs;
    EXPECT_EQ(SetPrefsSettingText(prefs, *setting, c.text), c.taken);
    EXPECT_EQ(GetPrefsSettingText(prefs, *setting), c.shown);
  }
}

// The password row is marked secret. A 40-byte text is stored cut to 31 bytes, yet no row's shown
// text contains any of it.
TEST(PrefsSettings, PasswordsAreStoredButNeverShown) {
  SMyServerPrefs prefs;
  const SMyPrefsSetting* password = FindPrefsSetting("tracker3-password");
  ASSERT_NE(password, nullptr);
  EXPECT_TRUE(password->secret);
  SetPrefsSettingText(prefs, *password, std::string(40, 'Q'));
  EXPECT_EQ(prefs.trackers[2].password, std::string(31, 'Q'));
  for (const SMyPrefsSetting& setting : PrefsSettings()) {
    EXPECT_EQ(GetPrefsSettingText(prefs, setting).find('Q'), std::string::npos) << setting.key;
  }
}

// Edits are looked up by key or by label. A refused text is reported under the name given in the
// edit, a name no row knows goes to unknown, and the other edits still apply.
TEST(PrefsEdit, AcceptAppliesTheDialogRules) {
  SMyServerPrefs current;
  current.serverName = "Alpha";
  current.SetOption(prefListWithTrackers, true);
  const SMyPrefsEdit edits[] = {
      {"Tracker 2 Address", "  t.example:5498 second"},
      {"tracker3-address", "t3.example"},
      {"port", "abc"},
      {"Colour:", "red"},
  };
  SMyPrefsEditResult result = AcceptPrefsEdit(current, edits);
  EXPECT_EQ(result.prefs.trackers[1].address, "t.example:5498");
  // The tracker 2 address carries its own port, so its default port is 0, while the bare tracker 3
  // host gets 5499.
  EXPECT_EQ(result.prefs.trackers[1].defaultPort, 0);
  EXPECT_EQ(result.prefs.trackers[2].defaultPort, 5499);
  EXPECT_EQ(result.refused, std::vector<std::string>{"port"});
  EXPECT_EQ(result.unknown, std::vector<std::string>{"Colour:"});
  // With a server name and tracker addresses in place, the listing option is kept.
  EXPECT_FALSE(result.listingCleared);
  EXPECT_TRUE(result.prefs.HasOption(prefListWithTrackers));
  // Tracker edits alone do not ask for a restart.
  EXPECT_FALSE(result.changes.restartNeeded);

  // Clearing the server name switches the listing off.
  const SMyPrefsEdit clearName[] = {{"Name:", ""}};
  result = AcceptPrefsEdit(current, clearName);
  EXPECT_TRUE(result.listingCleared);
  EXPECT_FALSE(result.prefs.HasOption(prefListWithTrackers));

  // So does having no tracker address at all.
  std::vector<SMyPrefsEdit> noTrackers;
  // Every tracker address from tracker1-address to tracker5-address is blanked by key.
  for (int i = 1; i <= 5; ++i)
    noTrackers.push_back({"tracker" + std::to_string(i) + "-address", ""});
  result = AcceptPrefsEdit(current, noTrackers);
  EXPECT_TRUE(result.listingCleared);
}

// Each case edits a default record and compares it with an untouched one. Server port and address
// need a restart. The banner mode, and in remote mode the banner URL, change the banner, while a
// banner file change in remote mode does not. The admin login has its own flag.
TEST(PrefsEdit, CompareReportsTheFollowUpActions) {
  struct Case {
    const char* what;
    void (*edit)(SMyServerPrefs&);
    bool restart, banner, admin;
  };
  const Case kCases[] = {
      {"nothing", [](SMyServerPrefs&) {}, false, false, false},
      {"port", [](SMyServerPrefs& p) { p.serverPort = 6000; }, true, false, false},
      {"address", [](SMyServerPrefs& p) { p.serverAddress[3] = 1; }, true, false, false},
      {"mode", [](SMyServerPrefs& p) { p.SetOption(prefBannerLocal, true); }, false, true, false},
      {"url in remote mode", [](SMyServerPrefs& p) { p.bannerUrl = "u"; }, false, true, false},
      {"file in remote mode", [](SMyServerPrefs& p) { p.bannerFile = "f"; }, false, false, false},
      {"login", [](SMyServerPrefs& p) { p.adminLogin = "boss"; }, false, false, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    SMyServerPrefs after;
    c.edit(after);
    SMyPrefsChanges changes = ComparePrefs(SMyServerPrefs{}, after);
    EXPECT_EQ(changes.restartNeeded, c.restart);
    EXPECT_EQ(changes.bannerChanged, c.banner);
    EXPECT_EQ(changes.adminLoginChanged, c.admin);
  }
  // In local banner mode the link counts as a banner change and the URL does not, whereas in
  // remote mode the URL counted.
  SMyServerPrefs local;
  local.SetOption(prefBannerLocal, true);
  SMyServerPrefs edited = local;
  edited.bannerLink = "l";
  EXPECT_TRUE(ComparePrefs(local, edited).bannerChanged);
  edited = local;
  edited.bannerUrl = "u";
  EXPECT_FALSE(ComparePrefs(local, edited).bannerChanged);
}

}  // namespace
}  // namespace cvs
