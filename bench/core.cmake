paike_bench(bench_core bench_core.cpp)
