# The tree generator needs only Qt Core.
set(BENCH_LIBS Qt6::Core)
