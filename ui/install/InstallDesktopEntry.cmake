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
# Written in a folder of this destination's own, so installs of one build into several
# places at once (the install tests run in parallel) do not write the same file.
string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
get_filename_component(name "${VELTRANA_DESKTOP_OUT}" NAME)
get_filename_component(folder "${VELTRANA_DESKTOP_OUT}" DIRECTORY)
set(staged "${folder}/desktop-entry-${destination}")
configure_file("${VELTRANA_DESKTOP_IN}" "${staged}/${name}" @ONLY)
file(INSTALL "${staged}/${name}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${VELTRANA_APPDIR}")
file(REMOVE_RECURSE "${staged}")
