# The DOS-side programs of the DOSBox tests: the platform probe, and the
# helpers the harness runs inside DOS (screen dump, key stuffer, the two
# test-only resident programs, a register-trashing child, a measuring bait,
# a tick stamp).
enable_language(ASM)

# baitward_dos_assembly_program(<target> <file name> <source.S>): a .COM
# from one assembly source at origin 100h.
function(baitward_dos_assembly_program target file source)
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${target}.o)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/bin/${file}
    COMMAND ${CMAKE_ASM_COMPILER} -m16 -c ${CMAKE_CURRENT_SOURCE_DIR}/${source} -o ${object}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin
    COMMAND ld -m elf_i386 -Ttext=0x100 -e _start --oformat binary
            -o ${CMAKE_BINARY_DIR}/bin/${file} ${object}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${source}
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${CMAKE_BINARY_DIR}/bin/${file})
endfunction()

baitward_dos_assembly_program(dos_screen_dump SCREEN.COM programs/screen_dump.S)
baitward_dos_assembly_program(dos_key_stuff KEYSTUFF.COM programs/key_stuff.S)
baitward_dos_assembly_program(dos_key_later KEYLATER.COM programs/key_later.S)
baitward_dos_assembly_program(dos_infector INFECTOR.COM programs/infector.S)
baitward_dos_assembly_program(dos_lower_memory LOWMEM.COM programs/lower_memory.S)
baitward_dos_assembly_program(dos_register_trasher TRASHER.COM programs/register_trasher.S)
baitward_dos_assembly_program(dos_memory_bait MEMBAIT.COM programs/memory_bait.S)
baitward_dos_assembly_program(dos_tick_stamp TICKS.COM programs/tick_stamp.S)
# Two more test-only resident programs: DOS of another version, and long
# paths folded as a DOS that resolves "." components would.
baitward_dos_assembly_program(dos_fake_version FAKEVER.COM programs/fake_version.S)
baitward_dos_assembly_program(dos_path_fold PATHFOLD.COM programs/path_fold.S)

baitward_dos_program(dos_platform_probe PROBE.EXE EXE
  programs/platform_probe.cpp programs/probe_log.cpp programs/probe_time_checks.cpp
  programs/probe_timer_hook.S)
