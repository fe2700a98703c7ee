/* The program's version numbers, the one place they are written. Read by
   the resource script's version record (major.minor.build.revision, 1.2.0.1),
   by CMake for the project version, and by the code, which shows major,
   minor and revision ("Version 1.2.1"). Plain preprocessor definitions, so
   the resource compiler reads it as well as C++. */
#ifndef GLINT_RESOURCES_VERSION_H
#define GLINT_RESOURCES_VERSION_H

#define GLINT_VERSION_MAJOR 1
#define GLINT_VERSION_MINOR 2
#define GLINT_VERSION_BUILD 0
#define GLINT_VERSION_REVISION 1

#define GLINT_VERSION_STRINGIZE_(x) #x
#define GLINT_VERSION_STRINGIZE(x) GLINT_VERSION_STRINGIZE_(x)
#define GLINT_VERSION_DOTTED_(a, b, c, d) GLINT_VERSION_STRINGIZE(a.b.c.d)
/* "1.2.0.1", spelled from the numbers above. */
#define GLINT_FILE_VERSION_STRING                                                  \
    GLINT_VERSION_DOTTED_(GLINT_VERSION_MAJOR, GLINT_VERSION_MINOR, GLINT_VERSION_BUILD, \
                          GLINT_VERSION_REVISION)

#endif
