/*
 * Passes ad calls straight to whichever host is current at that moment, keeping no state.
 */
#include "DDAD.h"

#include "Host.h"

void DDAD::loadAD() {
    Host::current().loadAD();
}

void DDAD::showAD(bool show) {
    Host::current().showAD(show);
}

void DDAD::removeAD() {
    Host::current().removeAD();
}

void DDAD::showTJ() {
    Host::current().showTJ();
}

// No-op: the host is not called.
void DDAD::centerAD() {}

void DDAD::changeTotalMoney(int /*amount*/) {}
