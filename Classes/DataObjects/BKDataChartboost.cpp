/*
 * Keeps the single record of ad pacing, made on first use from the defaults and then the file;
 * changes to its fields reach the file only through flush.
 */
#include "BKDataChartboost.h"

#include "BKDefaults.h"
#include "FJsonSerializer.h"
#include "SHJson.h"

using SHSupports::SHJson;

namespace {
BKDataChartboost* g_chartboost = nullptr;
} // namespace

BKDataChartboost* BKDataChartboost::shareChartboost() {
    if (g_chartboost == nullptr) {
        g_chartboost = new BKDataChartboost;
        [[maybe_unused]] const bool loaded = FJsonSerializer::deserialize(g_chartboost, kFileName);
    }
    return g_chartboost;
}

// Pointers from earlier shareChartboost calls dangle after this, and unflushed changes are lost.
void BKDataChartboost::purgeShareChartboost() {
    delete g_chartboost;
    g_chartboost = nullptr;
}

BKDataChartboost::BKDataChartboost()
    : switches(BKDefaults::switches), frozenSwitches(BKDefaults::frozenSwitches) {}

bool BKDataChartboost::flush() const {
    return FJsonSerializer::serialize(this, kFileName);
}

void BKDataChartboost::serialize(Json::Value& root) const {
    root["switches"] = switches;
    root["frozenSwitches"] = frozenSwitches;
}

// A missing key falls back to its default, not to the value the record held before.
void BKDataChartboost::deserialize(const Json::Value& root) {
    switches = SHJson::getUInt(root, "switches", BKDefaults::switches);
    frozenSwitches = SHJson::getFloat(root, "frozenSwitches", BKDefaults::frozenSwitches);
}
