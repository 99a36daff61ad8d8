#pragma once

#include "Answer.h"
#include "CallConnection.h"
#include "FormData.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

/// One call of a service as its handler sees it: the parameters, read one after another with
/// the first refusal kept (once a read fails the later ones read nothing, and the handler
/// answers `error()`), the store as the call sees it (a connection taken on first use and held
/// to the end of the call, see `CallConnection`), and the time the call arrived, in s since the
/// epoch.
class ServiceCall {
public:
    /// A call with the decoded body `form`, served from `pool`, arrived at `now`.
    ServiceCall(const FormData& form, DatabasePool& pool, std::int64_t now)
        : m_form(form), m_db(pool), m_now(now) {}

    /// A text parameter (see `FormData::text`); empty once a read has failed.
    std::string text(std::string_view name, std::size_t maxBytes, bool required);
    /// `text` without a copy: a view into the call's form, valid for the call.
    std::string_view textView(std::string_view name, std::size_t maxBytes, bool required);
    /// An unsigned decimal parameter (see `FormData::unsignedNumber`); 0 once a read has failed.
    std::uint64_t unsignedNumber(std::string_view name, std::uint64_t max);
    /// A finite real parameter (see `FormData::realNumber`); 0 once a read has failed.
    double realNumber(std::string_view name);
    /// A JSON id list parameter (see `FormData::idList`); empty once a read has failed.
    std::vector<std::string> idList(std::string_view name, std::size_t maxIds);
    /// A JSON list of positive decimal ids not above `max`; `message` is the refusal when an
    /// element is not one.
    std::vector<std::int64_t> numberList(std::string_view name, std::size_t maxIds,
                                         std::uint64_t max, const char* message);

    /// True while every read so far succeeded.
    bool ok() const { return m_error.empty(); }
    /// The first refusal of a read.
    const std::string& error() const { return m_error; }
    /// The refusal answer of the first failed read.
    Answer refusal() const { return Answer::failure(m_error); }

    /// The call's store; its statements throw `DatabaseError` when the store cannot be reached.
    Database& db() { return m_db; }
    /// When the call arrived, in s since the epoch.
    std::int64_t now() const { return m_now; }

    /// The answer to a call the store failed: the failure goes to the operator's log (at most
    /// a line a second), the client learns only that the store is away (HTTP 503).
    static Answer storeFailed(const std::string& path, const DatabaseError& failure);

private:
    const FormData& m_form;
    CallConnection m_db;
    std::int64_t m_now;
    std::string m_error;
};

} // namespace server
