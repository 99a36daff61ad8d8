#pragma once

#include "IJsonSerializable.h"

#include <string>

/// Keeps a record in an encrypted JSON file of the writable directory, through the response
/// cache manager (the file is named by the MD5 of `fileName`).
class FJsonSerializer {
public:
    /// Writes the record as one line of JSON, encrypted; true when the whole file was written.
    /// The old file stays in place until the new one is complete.
    [[nodiscard]] static bool serialize(const IJsonSerializable* object,
                                        const std::string& fileName);
    /// Fills the record from its file; true when it was filled. A file that exists but cannot be
    /// decrypted or parsed leaves the record untouched and is moved aside with a log line, so
    /// the next write does not destroy what it held. Every such copy is kept under a name of its
    /// own: the path + ".unreadable-<seconds since the epoch>", with "-2", "-3", ... added when
    /// that name is taken.
    [[nodiscard]] static bool deserialize(IJsonSerializable* object, const std::string& fileName);

    /// Start of the suffix of a file moved aside because it could not be read.
    static constexpr const char* kUnreadableSuffix = ".unreadable";
};
