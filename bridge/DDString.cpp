/*
 * Wraps a moved-in text in an object owned by the autorelease pool.
 */
#include "DDString.h"

DDString* DDString::create(std::string text) {
    return engine::autoreleased(new DDString(std::move(text)));
}
