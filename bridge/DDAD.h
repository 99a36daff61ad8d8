#pragma once

/// The game's calls to the host's banner and offer-wall ads. Main thread only.
class DDAD {
public:
    /// Loads the ads (once, at launch).
    static void loadAD();
    /// Shows (true) or hides (false) the banner.
    static void showAD(bool show);
    /// Removes the banner for good.
    static void removeAD();
    /// Shows the offer wall.
    static void showTJ();
    /// Does nothing: the banner's place is the host's.
    static void centerAD();
    /// Does nothing; `amount` is ignored.
    static void changeTotalMoney(int amount);

    DDAD() = delete;
};
