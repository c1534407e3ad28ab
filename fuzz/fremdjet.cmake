taldrin_fuzz(fuzz_fremdjet fremdjet.cpp CORPUS fremdjet_seeds LIBS taldrin_platform)
