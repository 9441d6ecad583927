#pragma once

/// \file
/// The library's export macro.

/// Marks what a caller may use: the library is built with hidden visibility.
/// Everything a caller may use (functions, classes, exceptions and other polymorphic types, so
/// that their typeinfo is visible too) carries this macro.
#define ZUDIRO_API __attribute__((visibility("default")))
