// Validates glTF files with the Khronos glTF validator and prints one line per file:
// "FILE errors=N warnings=N infos=N", then each error and warning as "  CODE SEVERITY POINTER MESSAGE".
// Usage: node validate_gltf.js VALIDATOR_MODULE_FOLDER FILE...
// External resources (a .gltf's .bin and pictures) are read from beside the file.
'use strict';
const fs = require('fs');
const path = require('path');

const validator = require(process.argv[2]);

async function validate(file) {
    const bytes = new Uint8Array(fs.readFileSync(file));
    const report = await validator.validateBytes(bytes, {
        uri: path.basename(file),
        maxIssues: 100,
        externalResourceFunction: (uri) =>
            new Promise((resolve, reject) => {
                fs.readFile(path.join(path.dirname(file), decodeURIComponent(uri)),
                            (error, data) => (error ? reject(error.toString()) : resolve(new Uint8Array(data))));
            }),
    });
    const issues = report.issues;
    console.log(`${file} errors=${issues.numErrors} warnings=${issues.numWarnings} infos=${issues.numInfos}`);
    for (const message of issues.messages) {
        if (message.severity <= 2)
            console.log(`  ${message.code} ${message.severity} ${message.pointer || ''} ${message.message}`);
    }
}

(async () => {
    for (const file of process.argv.slice(3)) await validate(file);
})().catch((error) => {
    console.error(String(error));
    process.exit(1);
});
