# The menu entry, written at install time (_vorlage: the entry's template).
# A prefix that is a release folder of an updatable root (<root>/TaldrinV13R7)
# gets no entry of its own: a release is packed on one machine and unpacked
# into another root, and an entry inside it would name the first machine's
# folders and keep starting that release after a switch. The root gets the
# entry instead, starting the program and its icon through "current".
file(READ "${_vorlage}" _eintrag)
get_filename_component(_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
get_filename_component(_name "${_prefix}" NAME)
if(_name MATCHES "^TaldrinV[0-9]+R[0-9]+$")
  get_filename_component(_wurzel "${_prefix}" DIRECTORY)
  set(_programm "${_wurzel}/current")
  set(_symbol "${_wurzel}/current/share/icons/hicolor/scalable/apps/taldrin.svg")
  set(_ziel "$ENV{DESTDIR}${_wurzel}/share/applications/taldrin.desktop")
else()
  set(_programm "${_prefix}")
  set(_symbol "taldrin")
  set(_ziel "$ENV{DESTDIR}${_prefix}/share/applications/taldrin.desktop")
endif()
string(REPLACE "@BIN@" "${_programm}/bin" _eintrag "${_eintrag}")
string(REPLACE "@ICON@" "${_symbol}" _eintrag "${_eintrag}")
file(WRITE "${_ziel}" "${_eintrag}")
message(STATUS "Installing: ${_ziel}")
