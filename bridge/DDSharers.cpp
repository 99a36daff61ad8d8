/*
 * Passes the quit confirmation, e-mail and photo-album requests straight to the current host,
 * keeping no state.
 */
#include "DDSharers.h"

#include "Host.h"

void DDSharers::showExitConfirmDlg() {
    Host::current().showExitConfirmDlg();
}

void DDSharers::shareByEmailWithFile(const std::string& path) {
    Host::current().shareByEmailWithFile(path);
}

void DDSharers::saveToAlbumWithFile(const std::string& path) {
    Host::current().saveToAlbumWithFile(path);
}
