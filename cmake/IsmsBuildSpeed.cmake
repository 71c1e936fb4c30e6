# Build speed: what a fresh tree and an incremental rebuild spend their time on.

include(CheckLinkerFlag)

# Incremental rebuilds and fresh build trees of the same sources reuse earlier compilations.
# The depend mode takes the compiler's own dependency list instead of running the
# preprocessor a second time, which would cost a fresh tree (an empty cache) about a tenth
# of its compile time. The sloppiness lets precompiled headers be cached.
find_program(ISMS_CCACHE ccache)
if(ISMS_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env CCACHE_DEPEND=true
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${ISMS_CCACHE})
endif()

# LLVM's linker links the test and bench programs several times faster than the GNU linker,
# which makes up a large part of every rebuild.
check_linker_flag(CXX "-fuse-ld=lld" ISMS_HAVE_LLD)
if(ISMS_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
