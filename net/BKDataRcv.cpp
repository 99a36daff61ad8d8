/*
 * Copies carry only status and message; each object keeps its own engine::Ref.
 */
#include "BKDataRcv.h"

BKDataRcv::BKDataRcv(const BKDataRcv& other)
    : engine::Ref(), status(other.status), msg(other.msg) {}

BKDataRcv& BKDataRcv::operator=(const BKDataRcv& other) {
    status = other.status;
    msg = other.msg;
    return *this;
}
