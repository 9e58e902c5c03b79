paike_bench(bench_scheduling bench_scheduling.cpp LIBS paike_scheduling_ui Qt6::Test)
