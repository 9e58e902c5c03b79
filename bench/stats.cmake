paike_bench(bench_stats bench_stats.cpp LIBS paike_stats_ui Qt6::Test)
