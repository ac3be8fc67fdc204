# SPDX-License-Identifier: GPL-3.0-or-later
# Finishes the debug symbol package that CPack writes beside the .deb (run by cpack after packaging).
# CPack's own -dbgsym.ddeb lists its files in md5sums by their paths in the build folder, so dpkg
# cannot verify them, and it has no documentation folder. Here the package is unpacked, its md5sums
# written anew with the installed paths, its debug files made plain data (0644), its documentation
# folder made a link to the game's (the copyright and the changelog are the same), its source named
# as the game's, and it is packed again.
find_program(SUZUBOSHI_DPKG_DEB dpkg-deb REQUIRED)
string(TOLOWER "${CPACK_PACKAGE_NAME}" game)

foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "-dbgsym_[^/]*\\.ddeb$")
        continue()
    endif()
    set(root "${CPACK_TOPLEVEL_DIRECTORY}/dbgsym-root")
    file(REMOVE_RECURSE "${root}")
    execute_process(COMMAND ${SUZUBOSHI_DPKG_DEB} --raw-extract "${package}" "${root}" COMMAND_ERROR_IS_FATAL ANY)

    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${root}" "${root}/usr/*")
    list(SORT files)
    set(sums "")
    foreach(file IN LISTS files)
        file(CHMOD "${root}/${file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
        file(MD5 "${root}/${file}" sum)
        string(APPEND sums "${sum}  ${file}\n")
    endforeach()
    file(WRITE "${root}/DEBIAN/md5sums" "${sums}")

    file(MAKE_DIRECTORY "${root}/usr/share/doc")
    file(CREATE_LINK "${game}" "${root}/usr/share/doc/${game}-dbgsym" SYMBOLIC)

    file(READ "${root}/DEBIAN/control" control)
    string(REGEX REPLACE "\n+$" "\nSource: ${game}\n" control "${control}")
    file(WRITE "${root}/DEBIAN/control" "${control}")

    execute_process(COMMAND ${SUZUBOSHI_DPKG_DEB} --root-owner-group --build "${root}" "${package}"
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${root}")
endforeach()
