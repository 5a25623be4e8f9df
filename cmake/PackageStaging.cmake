# Run by cpack on the staged tree before it is packed.
set(staged ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr)

# In the package every file belongs to root, whom Dolphin trusts without an executable bit, and
# Debian wants data files 0644: the service menus lose the bit that a per-user install needs.
file(GLOB service_menus ${staged}/share/kio/servicemenus/*.desktop)
if(NOT service_menus)
    message(FATAL_ERROR "no service menus in ${staged}/share/kio/servicemenus")
endif()
file(CHMOD ${service_menus} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The compilers' notes on themselves are of no use in an installed program; Debian's own
# package builds remove them too.
file(GLOB programs ${staged}/bin/*)
execute_process(COMMAND ${CPACK_VELLORA_STRIP} --remove-section=.comment --remove-section=.note ${programs}
    COMMAND_ERROR_IS_FATAL ANY)
