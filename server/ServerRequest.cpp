#include "ServerRequest.h"

#include <algorithm>

namespace {

int HexValue(char ACharacter)
{
    if (ACharacter >= '0' && ACharacter <= '9')
        return ACharacter - '0';
    if (ACharacter >= 'a' && ACharacter <= 'f')
        return ACharacter - 'a' + 10;
    if (ACharacter >= 'A' && ACharacter <= 'F')
        return ACharacter - 'A' + 10;
    return -1;
}

char LowerAscii(char ACharacter)
{
    return ACharacter >= 'A' && ACharacter <= 'Z' ? static_cast<char>(ACharacter - 'A' + 'a') : ACharacter;
}

} // namespace

bool EqualsIgnoringCase(std::string_view ALeft, std::string_view ARight)
{
    return ALeft.size() == ARight.size() &&
           std::equal(ALeft.begin(), ALeft.end(), ARight.begin(), [](char ALeftChar, char ARightChar) {
               return LowerAscii(ALeftChar) == LowerAscii(ARightChar);
           });
}

std::string TServerRequest::Header(std::string_view AName) const
{
    for (const auto &[Name, Value] : Headers) {
        if (EqualsIgnoringCase(Name, AName))
            return Value;
    }
    return {};
}

size_t TServerRequest::HeaderCount(std::string_view AName) const
{
    return static_cast<size_t>(std::count_if(Headers.begin(), Headers.end(), [AName](const auto &AField) {
        return EqualsIgnoringCase(AField.first, AName);
    }));
}

std::string DecodeTargetPath(std::string_view ATarget)
{
    const std::string_view path = ATarget.substr(0, ATarget.find('?'));
    std::string decoded;
    decoded.reserve(path.size());
    for (size_t index = 0; index < path.size(); ++index) {
        if (path[index] == '%' && index + 2 < path.size() && HexValue(path[index + 1]) >= 0 &&
            HexValue(path[index + 2]) >= 0) {
            decoded += static_cast<char>(HexValue(path[index + 1]) * 16 + HexValue(path[index + 2]));
            index += 2;
        } else {
            decoded += path[index];
        }
    }
    return decoded;
}
