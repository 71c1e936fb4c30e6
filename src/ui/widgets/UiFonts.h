#pragma once

#include <QFont>

// Segoe UI 9 pt where it is installed; the platform's nearest sans-serif otherwise.
QFont DefaultUiFont();
