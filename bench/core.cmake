paike_bench(bench_core bench_core.cpp)
add_dependencies(bench_core paike)
