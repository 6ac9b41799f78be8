# Runs at install time: the desktop entry names the launcher by its installed path,
# which is known only now (cmake --install --prefix may differ from the configured one).
# Expects VELTRANA_DESKTOP_IN, VELTRANA_DESKTOP_OUT, VELTRANA_BINDIR, VELTRANA_APPDIR.
set(launcher "${CMAKE_INSTALL_PREFIX}/${VELTRANA_BINDIR}/veltrana-start")
# Exec quoting: inside a quoted argument \ " ` $ take a backslash, and the value itself
# escapes every backslash once more; % is doubled.
string(REPLACE "\\" "\\\\\\\\" launcher "${launcher}")
string(REPLACE "\"" "\\\\\"" launcher "${launcher}")
string(REPLACE "`" "\\\\`" launcher "${launcher}")
string(REPLACE "$" "\\\\$" launcher "${launcher}")
string(REPLACE "%" "%%" launcher "${launcher}")
set(VELTRANA_LAUNCHER "${launcher}")
configure_file("${VELTRANA_DESKTOP_IN}" "${VELTRANA_DESKTOP_OUT}" @ONLY)
file(INSTALL "${VELTRANA_DESKTOP_OUT}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${VELTRANA_APPDIR}")
