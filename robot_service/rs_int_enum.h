#ifndef ZUDIRO_ROBOT_SERVICE_RS_INT_ENUM_H
#define ZUDIRO_ROBOT_SERVICE_RS_INT_ENUM_H

/// \file
/// An enumeration that is a 32-bit int in C++ too, for enumerations whose
/// callers may pass any int value. C11 and C++17.

#ifdef __cplusplus
#include <cstdint>
/// Opens an enumeration called name that is a 32-bit int in C++ (a plain enum in C).
#define ZUDIRO_RS_INT_ENUM(name) enum name : int32_t
#else
#define ZUDIRO_RS_INT_ENUM(name) enum name
#endif

#endif /* ZUDIRO_ROBOT_SERVICE_RS_INT_ENUM_H */
