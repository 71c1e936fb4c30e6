#pragma once

// Writing an export file in one step. The content goes to a temporary file beside the
// target that replaces the target only when complete, so a failed export never leaves
// a truncated file or destroys the previous one.

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// On failure returns false with a German message that names the file and carries the
// system's error text (GermanFailureReason). A symbolic link at AFilePath is refused, never
// written through, and stays as it is.
[[nodiscard]] bool WriteExportFile(const QString &AFilePath, const QByteArray &AContent,
                                   QString &AErrorMessage);
// The same for content that AWrite writes to the file piece by piece, so that a large
// file needs no buffer of its size; AWrite returns false when a write failed.
[[nodiscard]] bool WriteExportFile(const QString &AFilePath, const std::function<bool(QIODevice &)> &AWrite,
                                   QString &AErrorMessage);
