// Built-in resources are added here by the asset generator.
