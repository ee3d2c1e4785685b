// console/PrefsCommand.h
// The "prefs" command line: reads or changes the settings of a data folder whose server is not
// running, with the same rules as the Options dialog.
//   prefs                     prints every setting: its label, short key and value
//   prefs set NAME VALUE      changes one setting (NAME: the label, e.g. "Name:", or the key)
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace cvs {

// Runs the command; returns the process exit status (0 on success). Refuses (status 2) when a
// server holds the data folder.
int RunPrefsCommand(const std::filesystem::path& dataFolder, const std::vector<std::string>& args,
                    std::ostream& out, std::ostream& err);

}  // namespace cvs
