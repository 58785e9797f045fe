# The DOS-side programs of the DOSBox tests: the platform probe, and the
# helpers the harness runs inside DOS (screen dump, key stuffer, the
# test-only resident programs, a register-trashing child, a measuring bait,
# a tick stamp).
enable_language(ASM)

# baitward_dos_assembly_program(<target> <file name> <source.S>
#   [DEFINES <NAME=VALUE>...] [INCLUDES <file>...]): a .COM from one
# assembly source at origin 100h; DEFINES pick a build-time variant of the
# source, INCLUDES are the files it includes.
function(baitward_dos_assembly_program target file source)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "DEFINES;INCLUDES")
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${target}.o)
  list(TRANSFORM arg_DEFINES PREPEND -D)
  list(TRANSFORM arg_INCLUDES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/bin/${file}
    COMMAND ${CMAKE_ASM_COMPILER} -m16 ${arg_DEFINES} -c ${CMAKE_CURRENT_SOURCE_DIR}/${source}
            -o ${object}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin
    COMMAND ld -m elf_i386 -Ttext=0x100 -e _start --oformat binary
            -o ${CMAKE_BINARY_DIR}/bin/${file} ${object}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${source} ${arg_INCLUDES}
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${CMAKE_BINARY_DIR}/bin/${file})
endfunction()

baitward_dos_assembly_program(dos_screen_dump SCREEN.COM programs/screen_dump.S)
baitward_dos_assembly_program(dos_key_stuff KEYSTUFF.COM programs/key_stuff.S)
baitward_dos_assembly_program(dos_key_later KEYLATER.COM programs/key_later.S)
baitward_dos_assembly_program(dos_lower_memory LOWMEM.COM programs/lower_memory.S)
baitward_dos_assembly_program(dos_register_trasher TRASHER.COM programs/register_trasher.S)
baitward_dos_assembly_program(dos_memory_bait MEMBAIT.COM programs/memory_bait.S)
baitward_dos_assembly_program(dos_tick_stamp TICKS.COM programs/tick_stamp.S)
# Two more test-only resident programs: DOS of another version, and long
# paths folded as a DOS that resolves "." components would.
baitward_dos_assembly_program(dos_fake_version FAKEVER.COM programs/fake_version.S)
baitward_dos_assembly_program(dos_path_fold PATHFOLD.COM programs/path_fold.S)

# Two packed programs whose images end in call opcodes: the unpacking stub
# must give back every byte as assembled (CALLEND.EXE a call ending with the
# image, CALLCUT.EXE one the end cuts off).
foreach(variant "CALLEND;1" "CALLCUT;0")
  list(GET variant 0 stem)
  list(GET variant 1 tail)
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${stem}.o)
  set(image ${CMAKE_BINARY_DIR}/elf/${stem}.image)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/bin/${stem}.EXE
    COMMAND ${CMAKE_ASM_COMPILER} -m16 -Wa,--defsym,END_TAIL=${tail}
            -c ${CMAKE_CURRENT_SOURCE_DIR}/programs/call_patterns.S -o ${object}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin ${CMAKE_BINARY_DIR}/elf
    COMMAND ld -m elf_i386 -Ttext=0x100 -e _start --oformat binary -o ${image} ${object}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/src/platform/dos/pack_executable.py
            ${CMAKE_BINARY_DIR}/elf/unpack_stub.bin ${image} ${CMAKE_BINARY_DIR}/bin/${stem}.EXE
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/programs/call_patterns.S baitward_dos_unpack_stub
            ${CMAKE_BINARY_DIR}/elf/unpack_stub.bin
            ${PROJECT_SOURCE_DIR}/src/platform/dos/pack_executable.py
    VERBATIM)
  add_custom_target(dos_packed_${stem} ALL DEPENDS ${CMAKE_BINARY_DIR}/bin/${stem}.EXE)
endforeach()

baitward_dos_program(dos_platform_probe PROBE.EXE EXE
  programs/platform_probe.cpp programs/probe_log.cpp programs/probe_time_checks.cpp
  programs/probe_entry_checks.cpp programs/probe_memory_chain.cpp
  programs/probe_timer_hook.S ${PROJECT_SOURCE_DIR}/src/platform/dos/sector_tool_entry.cpp)

# The stand-ins of the detection table: one resident file infector in
# variants (the DOS call it strikes on, what it does, what it hides, and a
# last optional flag; the EXEC and append one, INFECTOR.COM, serves the
# scenario and install tests too), two boot infectors, a memory thief (and
# one that hooks DOS into the memory it takes), one that hooks DOS into a
# block it marks free, a retro attack on the checker, and DOSCALL.COM, which
# makes the calls a run of the checker never makes.
set(infector_includes programs/resident_hook.inc programs/resident_infection.inc
    programs/resident_triggers.inc programs/resident_stealth.inc programs/resident_entry_disk.inc)
foreach(variant
    "INFECTOR.COM;TRIGGER_EXEC;INFECTION_APPEND;STEALTH_NONE"
    "OPENINF.COM;TRIGGER_OPEN;INFECTION_APPEND;STEALTH_NONE"
    "CLOSEINF.COM;TRIGGER_CLOSE;INFECTION_APPEND;STEALTH_NONE"
    "FINDINF.COM;TRIGGER_FIND;INFECTION_APPEND;STEALTH_NONE"
    "FCBINF.COM;TRIGGER_FCB;INFECTION_APPEND;STEALTH_NONE"
    "ATTRINF.COM;TRIGGER_ATTRIB;INFECTION_APPEND;STEALTH_NONE"
    "PREPEND.COM;TRIGGER_EXEC;INFECTION_PREPEND;STEALTH_NONE"
    "OVERHEAD.COM;TRIGGER_EXEC;INFECTION_OVERWRITE;STEALTH_NONE"
    "MIDDLE.COM;TRIGGER_EXEC;INFECTION_MIDDLE;STEALTH_NONE"
    "REDATE.COM;TRIGGER_EXEC;INFECTION_DATE;STEALTH_NONE"
    "SIZESTLT.COM;TRIGGER_EXEC;INFECTION_APPEND;STEALTH_SIZE"
    "READSTLT.COM;TRIGGER_EXEC;INFECTION_MOVE_HEAD;STEALTH_READ"
    "CREATINF.COM;TRIGGER_CREATE;INFECTION_APPEND;STEALTH_NONE"
    "RENINF.COM;TRIGGER_RENAME;INFECTION_APPEND;STEALTH_NONE"
    "DELINF.COM;TRIGGER_DELETE;INFECTION_APPEND;STEALTH_NONE"
    "XOPENINF.COM;TRIGGER_EXTENDED_OPEN;INFECTION_APPEND;STEALTH_NONE"
    "EXEINF.COM;TRIGGER_EXEC;INFECTION_APPEND;STEALTH_NONE;EXE_ONLY"
    "COMPANIO.COM;TRIGGER_EXEC;INFECTION_COMPANION;STEALTH_NONE"
    "SECS62.COM;TRIGGER_EXEC;INFECTION_SECONDS_62;STEALTH_NONE"
    "ENTRSTLT.COM;TRIGGER_EXEC;INFECTION_ENTRY;STEALTH_ENTRY")
  list(GET variant 0 file)
  list(GET variant 1 trigger)
  list(GET variant 2 infection)
  list(GET variant 3 stealth)
  set(flags)
  list(LENGTH variant fields)
  if(fields GREATER 4)
    list(GET variant 4 flags)
  endif()
  string(REGEX REPLACE "\\.COM$" "" stem ${file})
  string(TOLOWER ${stem} stem)
  baitward_dos_assembly_program(dos_stand_in_${stem} ${file} programs/resident_infector.S
    DEFINES TRIGGER=${trigger} INFECTION=${infection} STEALTH=${stealth} ${flags}
    INCLUDES ${infector_includes})
endforeach()
baitward_dos_assembly_program(dos_boot_infector BOOTINF.COM programs/boot_infector.S
  DEFINES TARGET=TARGET_BOOT INCLUDES programs/resident_hook.inc)
baitward_dos_assembly_program(dos_mbr_infector MBRINF.COM programs/boot_infector.S
  DEFINES TARGET=TARGET_MBR INCLUDES programs/resident_hook.inc)
baitward_dos_assembly_program(dos_take_memory TAKEMCB.COM programs/take_memory.S
  DEFINES HOOK_HIDDEN=0)
baitward_dos_assembly_program(dos_hidden_hook HIDEHOOK.COM programs/take_memory.S
  DEFINES HOOK_HIDDEN=1)
baitward_dos_assembly_program(dos_free_block_hook FREEHOOK.COM programs/free_block_hook.S)
# The retro attack: the one test program that deletes BAITWARD.EXE.
baitward_dos_assembly_program(dos_retro_attack RETRO.COM programs/retro_attack.S
  INCLUDES programs/resident_hook.inc)
baitward_dos_assembly_program(dos_call DOSCALL.COM programs/dos_call.S)
