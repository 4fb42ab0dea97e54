# Read by cpack when it makes the package, not when the project is configured: the
# program's build needs no packaging tools, the package does.

# Without dpkg-shlibdeps CPack would quietly write a package that depends on the font
# alone and leaves the Qt libraries out.
find_program(TELVARO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT TELVARO_DPKG_SHLIBDEPS)
  message(FATAL_ERROR "dpkg-shlibdeps, which finds the package's dependencies, is missing: "
                      "install dpkg-dev (scripts/deps.sh test does)")
endif()
