#pragma once

// The library is built with hidden visibility; everything a caller may use
// (functions, classes, exceptions and other polymorphic types, so that their
// typeinfo is visible too) carries this macro.
#define ZUDIRO_API __attribute__((visibility("default")))
