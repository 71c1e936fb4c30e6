#pragma once

// One HTTP request as the routes see it, independent of the library that read it off
// the wire: method, target, the decoded path with the groups its route pattern caught,
// the header fields in arrival order, the body and the client's address. Plain values,
// filled by the HTTP layer and read by one handler at a time.

#include <atomic>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct TServerRequest
{
    std::string Method;
    // As sent: path and query, still percent-encoded.
    std::string Target;
    // Decoded, without the query and without the server's prefix.
    std::string Path;
    // What the route pattern's groups caught, first group first.
    std::vector<std::string> PathGroups;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
    // The peer, or the address a trusted proxy forwarded.
    std::string ClientAddress;
    // The server's shutdown flag, set by the HTTP layer; long work asks it and gives up.
    const std::atomic<bool> *Stopping = nullptr;

    // The first value of the field AName (compared ignoring case); empty when it is missing.
    std::string Header(std::string_view AName) const;
    size_t HeaderCount(std::string_view AName) const;
    bool HasHeader(std::string_view AName) const { return HeaderCount(AName) > 0; }
    bool IsServerStopping() const { return Stopping != nullptr && Stopping->load(); }
};

// Percent-decodes the path of a request target and drops its query; "+" stays a plus.
// A "%" that is not followed by two hex digits is kept as it stands.
std::string DecodeTargetPath(std::string_view ATarget);
bool EqualsIgnoringCase(std::string_view ALeft, std::string_view ARight);
