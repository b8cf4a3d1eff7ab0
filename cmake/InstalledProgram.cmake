# InstalledProgram.cmake - installs a program in bin/ with a runtime path to the installed library
# relative to the program itself, so that an installed tree starts (and can move) without
# LD_LIBRARY_PATH.
include(GNUInstallDirs)
file(RELATIVE_PATH ONLINEUPLOAD_BIN_TO_LIB ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})

function(onlineupload_install_program target)
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${ONLINEUPLOAD_BIN_TO_LIB}")
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()
