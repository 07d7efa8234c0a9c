/*
 * Decides the full paths of the settings, engines, history and readme files. ChooseUserFiles
 * starts with everything beside the program and moves all but the readme to per-user folders when
 * needed. Paths are joined by plain concatenation, so each folder must end with its separator.
 */
#include "core/UserFiles.h"

namespace quillet {

UserFiles UserFiles::In(const std::string& dir) {
    return {dir + SettingsFileName, dir + EnginesFileName, dir + HistoryFileName, dir + ReadmeFileName};
}

namespace {

std::string InstalledReadme(const std::string& programDir, const UserFolderSystem& system) {
    const std::string beside = programDir + ReadmeFileName;
    if (system.exists(beside)) return beside;
    // A package puts the program in <prefix>/bin and its documents in <prefix>/share/doc.
    static constexpr std::string_view Bin = "/bin/";
    if (programDir.ends_with(Bin)) {
        // "/usr/bin/" is cut to "/usr", giving "/usr/share/doc/quillet/readme.txt".
        const std::string shared =
            programDir.substr(0, programDir.size() - Bin.size()) + "/share/doc/quillet/" + ReadmeFileName;
        if (system.exists(shared)) return shared;
    }
    // Neither place has the file, so the path returned here names one that was not found.
    return beside;
}

} // namespace

UserFiles ChooseUserFiles(const std::string& programDir, const UserFolderSystem& system) {
    UserFiles files = UserFiles::In(programDir);
    files.readme = InstalledReadme(programDir, system);
    // If either per-user folder is unknown, all the files stay beside the program, even if that
    // folder cannot be written.
    if (system.configDir.empty() || system.stateDir.empty() || system.writable(programDir)) return files;
    system.createPrivateFolder(system.configDir);
    if (system.stateDir != system.configDir) system.createPrivateFolder(system.stateDir);
    files.settings = system.configDir + SettingsFileName;
    files.engines = system.configDir + EnginesFileName;
    files.history = system.stateDir + HistoryFileName;
    return files;
}

} // namespace quillet
