#include "MultipartForm.h"

#include "ServerRequest.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::string_view LineEnd = "\r\n";

std::string_view Trimmed(std::string_view AText)
{
    const size_t first = AText.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return AText.substr(first, AText.find_last_not_of(" \t") - first + 1);
}

// RFC 7230 token characters.
bool IsTokenCharacter(char ACharacter)
{
    const auto byte = static_cast<unsigned char>(ACharacter);
    if (byte <= 0x20 || byte >= 0x7f)
        return false;
    return std::string_view("()<>@,;:\\\"/[]?={}").find(ACharacter) == std::string_view::npos;
}

bool IsToken(std::string_view AText)
{
    return !AText.empty() && std::all_of(AText.begin(), AText.end(), IsTokenCharacter);
}

// A header value of the form "type; name=value; name=\"quoted\"": the leading type and
// the parameters with their names in lower case. False when it does not follow that form.
class THeaderValue
{
  public:
    bool Parse(std::string_view AText)
    {
        const size_t semicolon = AText.find(';');
        FType = std::string(Trimmed(AText.substr(0, semicolon)));
        if (FType.empty())
            return false;
        std::string_view rest =
            semicolon == std::string_view::npos ? std::string_view() : AText.substr(semicolon + 1);
        while (!Trimmed(rest).empty()) {
            if (!ParseParameter(rest))
                return false;
        }
        return true;
    }

    bool TypeIs(std::string_view AType) const { return EqualsIgnoringCase(FType, AType); }

    const std::string *Parameter(std::string_view AName) const
    {
        for (const auto &[Name, Value] : FParameters) {
            if (Name == AName)
                return &Value;
        }
        return nullptr;
    }

  private:
    // Consumes "name=value" and the ";" after it from ARest.
    bool ParseParameter(std::string_view &ARest)
    {
        const size_t equals = ARest.find('=');
        if (equals == std::string_view::npos)
            return false;
        std::string name(Trimmed(ARest.substr(0, equals)));
        if (!IsToken(name))
            return false;
        // Parameter names are case-insensitive, so name="a"; NAME="b" is a duplicate too.
        std::transform(name.begin(), name.end(), name.begin(), [](char ACharacter) {
            return ACharacter >= 'A' && ACharacter <= 'Z' ? static_cast<char>(ACharacter - 'A' + 'a')
                                                          : ACharacter;
        });
        if (Parameter(name) != nullptr)
            return false;
        std::string_view text = ARest.substr(equals + 1);
        text.remove_prefix(std::min(text.size(), text.find_first_not_of(" \t")));
        std::string value;
        if (!text.empty() && text.front() == '"') {
            if (!ReadQuoted(text, value))
                return false;
        } else {
            const size_t end = std::min(text.find(';'), text.size());
            value = std::string(Trimmed(text.substr(0, end)));
            if (!IsToken(value))
                return false;
            text.remove_prefix(end);
        }
        text = text.substr(std::min(text.size(), text.find_first_not_of(" \t")));
        if (!text.empty() && text.front() != ';')
            return false;
        ARest = text.empty() ? text : text.substr(1);
        FParameters.emplace_back(std::move(name), std::move(value));
        return true;
    }

    // ARest starts with the opening quotation mark; a backslash takes the next character as it is.
    static bool ReadQuoted(std::string_view &ARest, std::string &AValue)
    {
        for (size_t index = 1; index < ARest.size(); ++index) {
            const char character = ARest[index];
            if (character == '"') {
                ARest.remove_prefix(index + 1);
                return true;
            }
            if (character == '\\' && ++index == ARest.size())
                return false;
            AValue += ARest[index];
        }
        return false;
    }

    std::string FType;
    std::vector<std::pair<std::string, std::string>> FParameters;
};

// RFC 2046: one to seventy characters, not ending in a blank.
bool IsUsableBoundary(std::string_view ABoundary)
{
    return !ABoundary.empty() && ABoundary.size() <= 70 && ABoundary.back() != ' ' &&
           std::all_of(ABoundary.begin(), ABoundary.end(), [](char ACharacter) {
               const auto byte = static_cast<unsigned char>(ACharacter);
               return byte >= 0x20 && byte < 0x7f;
           });
}

} // namespace

bool TMultipartForm::Parse(std::string_view AContentType, std::string_view ABody, std::string &AError)
{
    FParts.clear();
    THeaderValue type;
    const std::string *boundary = nullptr;
    if (!type.Parse(AContentType) || !type.TypeIs("multipart/form-data") ||
        (boundary = type.Parameter("boundary")) == nullptr || !IsUsableBoundary(*boundary)) {
        AError = "Erwartet wird multipart/form-data mit einer gültigen Grenze (boundary).";
        return false;
    }
    const std::string delimiter = "--" + *boundary;
    if (ABody.substr(0, delimiter.size() + LineEnd.size()) != delimiter + std::string(LineEnd)) {
        AError = "Der Formularinhalt beginnt nicht mit der Grenze.";
        return false;
    }
    const std::string separator = std::string(LineEnd) + delimiter;
    size_t position = delimiter.size() + LineEnd.size();
    for (;;) {
        if (FParts.size() == MaxParts) {
            AError = "Der Formularinhalt hat zu viele Teile.";
            return false;
        }
        TFormPart part;
        if (!ParsePartHeaders(ABody, position, part, AError))
            return false;
        const size_t end = ABody.find(separator, position);
        if (end == std::string_view::npos) {
            AError = "Der Formularinhalt endet nicht mit der Grenze.";
            return false;
        }
        part.Content = ABody.substr(position, end - position);
        FParts.push_back(std::move(part));
        position = end + separator.size();
        const std::string_view after = ABody.substr(position);
        if (after == "--" || after == "--\r\n")
            return true;
        if (after.substr(0, LineEnd.size()) != LineEnd) {
            AError = "Nach der Grenze folgt weder ein Teil noch das Ende.";
            return false;
        }
        position += LineEnd.size();
    }
}

bool TMultipartForm::ParsePartHeaders(std::string_view ABody, size_t &APosition, TFormPart &APart,
                                      std::string &AError)
{
    bool named = false;
    for (size_t lines = 0;; ++lines) {
        const size_t end = ABody.find(LineEnd, APosition);
        if (end == std::string_view::npos || lines > MaxPartHeaderLines ||
            end - APosition > MaxHeaderLineBytes) {
            AError = "Die Kopfzeilen eines Formularteils sind unvollständig oder zu lang.";
            return false;
        }
        const std::string_view line = ABody.substr(APosition, end - APosition);
        APosition = end + LineEnd.size();
        if (line.empty())
            break;
        const size_t colon = line.find(':');
        const std::string_view name =
            colon == std::string_view::npos ? std::string_view() : line.substr(0, colon);
        if (!IsToken(name)) {
            AError = "Ein Formularteil hat eine ungültige Kopfzeile.";
            return false;
        }
        const std::string_view value = line.substr(colon + 1);
        THeaderValue parsed;
        if (EqualsIgnoringCase(name, "Content-Disposition")) {
            const std::string *fieldName = nullptr;
            if (named || !parsed.Parse(value) || !parsed.TypeIs("form-data") ||
                (fieldName = parsed.Parameter("name")) == nullptr || fieldName->empty()) {
                AError = "Ein Formularteil hat keine gültige Content-Disposition.";
                return false;
            }
            APart.Name = *fieldName;
            if (const std::string *fileName = parsed.Parameter("filename"))
                APart.FileName = *fileName;
            named = true;
        } else if (EqualsIgnoringCase(name, "Content-Type")) {
            APart.ContentType = std::string(Trimmed(value));
        }
    }
    if (!named) {
        AError = "Ein Formularteil hat keine gültige Content-Disposition.";
        return false;
    }
    if (Find(APart.Name) != nullptr) {
        AError = "Das Formularfeld „" + APart.Name + "“ kommt mehrfach vor.";
        return false;
    }
    return true;
}

const TFormPart *TMultipartForm::Find(std::string_view AName) const
{
    const auto found = std::find_if(FParts.begin(), FParts.end(),
                                    [AName](const TFormPart &APart) { return APart.Name == AName; });
    return found == FParts.end() ? nullptr : &*found;
}
