#pragma once

// A strict reader of multipart/form-data bodies, the format of the catalog upload. It
// takes exactly what a form sends and nothing around it: the body starts with the first
// delimiter line, every part names itself in a Content-Disposition of type form-data,
// and the body ends with the closing delimiter (a line break after it is allowed). No
// preamble, no epilogue, no nested multiparts, at most MaxParts parts of at most
// MaxPartHeaderLines header lines each; field names are unique. The parts' contents are
// views into the body, which must outlive them.

#include <string>
#include <string_view>
#include <vector>

struct TFormPart
{
    std::string Name;
    // Empty for a plain field.
    std::string FileName;
    // Empty when the part declared none.
    std::string ContentType;
    std::string_view Content;
};

class TMultipartForm
{
  public:
    // False with a German reason in AError when the content type is not multipart/form-data
    // with a usable boundary, or the body does not follow the form.
    [[nodiscard]] bool Parse(std::string_view AContentType, std::string_view ABody, std::string &AError);

    const std::vector<TFormPart> &Parts() const { return FParts; }
    // Null when no part has that name.
    const TFormPart *Find(std::string_view AName) const;

    static constexpr size_t MaxParts = 16;
    static constexpr size_t MaxPartHeaderLines = 8;
    static constexpr size_t MaxHeaderLineBytes = 1024;

  private:
    bool ParsePartHeaders(std::string_view ABody, size_t &APosition, TFormPart &APart, std::string &AError);

    std::vector<TFormPart> FParts;
};
