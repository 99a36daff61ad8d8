#pragma once

#include <string>

/// The game's calls to the host's quit confirmation and sharing services. Main thread only.
class DDSharers {
public:
    /// Asks the player whether to quit the app (the Back key on the first screens and lobby).
    static void showExitConfirmDlg();
    /// Opens the e-mail composer with the file at `path` attached; empty: no attachment.
    static void shareByEmailWithFile(const std::string& path = {});
    /// Saves the picture at `path` to the photo album.
    static void saveToAlbumWithFile(const std::string& path);

    DDSharers() = delete;
};
