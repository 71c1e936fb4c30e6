#pragma once

// Addresses as the server keeps them: the peer of a connection, the trusted proxies and the
// client address a proxy forwards, each as one canonical text, so that they compare equal
// however they were written (an IPv4-mapped IPv6 address as IPv4, an IPv6 address without
// its zone) and a throttle key is one per client.

#include <string>
#include <string_view>

// Empty when AText is no IPv4 or IPv6 address.
std::string CanonicalIpAddress(std::string_view AText);
