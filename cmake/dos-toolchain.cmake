# The 16-bit DOS build: Debian's GCC with g++-multilib generating code for a
# 386 in real mode (-m16), freestanding, linked by GNU ld with the linker
# script of src/platform/dos into flat .COM images and packed MZ executables.
#   cmake -S . -B build-dos -DBAITWARD_TARGET_DOS=ON -DCMAKE_TOOLCHAIN_FILE=cmake/dos-toolchain.cmake
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Every 32-bit operation costs a prefix in 16-bit code, so size rules: -Oz,
# arguments in registers, none of the clones and partial inlining that trade
# size for speed, block copies and fills as calls of the library's string
# instructions, switches as compares rather than tables of addresses; and
# without the identical-code folding and the "expensive" passes, but with the
# whole program's pointer analysis, which measured 416 bytes smaller.
set(BAITWARD_DOS_FLAGS
    "-m16 -march=i386 -ffreestanding -fno-pic -fno-stack-protector -fcf-protection=none \
-fno-asynchronous-unwind-tables -fno-unwind-tables -ffunction-sections -fdata-sections \
-mpreferred-stack-boundary=2 -mregparm=3 -mstringop-strategy=libcall -fno-jump-tables \
-fno-ipa-icf -fno-expensive-optimizations -fipa-pta -fno-tree-forwprop \
-fno-ipa-cp -fno-ipa-sra -fno-partial-inlining \
--param max-inline-insns-auto=2 --param max-inline-insns-single=4")
set(CMAKE_C_FLAGS_INIT "${BAITWARD_DOS_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${BAITWARD_DOS_FLAGS} -fno-exceptions -fno-rtti -fno-threadsafe-statics")
set(CMAKE_ASM_FLAGS_INIT "-m16")
# The core is a static library of link-time objects: its archive needs the
# compiler's plugin.
set(CMAKE_AR gcc-ar)
set(CMAKE_RANLIB gcc-ranlib)
# The same optimisation whatever the build type, so that the size limit holds
# for all, set again at every configure: -Oz; arguments popped by the callee;
# the whole program optimised at the link; memory operands in 16-bit
# addressing where that will do (dos-address16-as, found through -B).
set(BAITWARD_DOS_OPTIMISATION "-Oz -mrtd -flto -B${CMAKE_CURRENT_LIST_DIR}/dos-address16-")
foreach(config DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
  set(CMAKE_C_FLAGS_${config} "${BAITWARD_DOS_OPTIMISATION}" CACHE STRING "" FORCE)
  set(CMAKE_CXX_FLAGS_${config} "${BAITWARD_DOS_OPTIMISATION}" CACHE STRING "" FORCE)
endforeach()
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-nostdlib -static -no-pie -Wl,--gc-sections -Wl,--build-id=none -Wl,--no-warn-rwx-segments")
