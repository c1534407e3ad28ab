taldrin_fuzz(fuzz_versionsdatei versionsdatei.cpp CORPUS versionsdatei_seeds LIBS Corvexa Qt6::Core)
