#pragma once

#include "IJsonSerializable.h"

/// Pacing of the interstitial ads shown after levels, kept in the encrypted "chartboost.json";
/// the login answer may bring new values.
class BKDataChartboost : public IJsonSerializable {
public:
    /// The record; the first call makes it with the defaults and then reads "chartboost.json"
    /// when that file exists and parses.
    static BKDataChartboost* shareChartboost();
    /// Drops the record so the next `shareChartboost` reads it afresh (tests and tools).
    static void purgeShareChartboost();

    BKDataChartboost();

    /// Writes "chartboost.json"; false when the file could not be written.
    bool flush() const;

    void serialize(Json::Value& root) const override;
    void deserialize(const Json::Value& root) override;

    /// Ended solo rides needed before an interstitial ad.
    unsigned switches;
    /// Minimum seconds between two interstitial ads.
    float frozenSwitches;

    /// Name of the record's file.
    static constexpr const char* kFileName = "chartboost.json";
};
