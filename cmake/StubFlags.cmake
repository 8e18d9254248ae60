# Compile and link settings of code that runs inside the stub: no C runtime, no exceptions,
# no RTTI, no unwind tables, no static constructors, small code. -march=i386: the toolchain's
# default (pentiumpro) emits CMOV, which the 386, 486 and Pentium processors that Windows 95 runs on
# do not have; tuning stays for current processors.
set(SFX_STUB_COMPILE_OPTIONS
    -Os -march=i386 -mtune=generic -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-unwind-tables
    -fno-threadsafe-statics -fno-stack-protector -mno-stack-arg-probe -fno-ident
    -Wall -Wextra -Wno-unused-parameter -Wno-cast-function-type)

function(sfx_stub_flags target)
  target_compile_options(${target} PRIVATE ${SFX_STUB_COMPILE_OPTIONS})
  target_include_directories(${target} PUBLIC ${SFX_ROOT})
endfunction()
