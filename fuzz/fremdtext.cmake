taldrin_fuzz(fuzz_fremdtext fremdtext.cpp CORPUS fremdtext_seeds LIBS taldrin_windows)
