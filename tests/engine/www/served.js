var servedValue = "js";
