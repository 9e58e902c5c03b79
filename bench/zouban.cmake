paike_bench(bench_zouban bench_zouban.cpp LIBS paike_zouban)
