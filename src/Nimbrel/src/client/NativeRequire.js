// The plug-in's page-side client. The script is one expression: a function called at once with
// the module URL (the plug-in puts the URL of the request that loads the script in place of the
// placeholder at the end); its value is the client object. Every member sends one synchronous
// request to a page method of the plug-in (sub-path "methods") and answers its typed value.
// Members are the page methods' names with a lower-case first letter; their parameters are the
// methods' arguments in order, each sent under its argument name; callbacks are sent as the
// global names that ajaxWrapFunc gives them. Built as ASCII without comments or indentation.
(function (url) {
  var ajax = Ajax(url + '/methods');

  // A member the page left undefined is not sent: the method then reads the argument as absent
  // (empty), never as the text "undefined".
  function call(method, args) {
    var sent = {};
    for (var name in args) {
      if (Object.prototype.hasOwnProperty.call(args, name) && args[name] !== undefined) {
        sent[name] = args[name];
      }
    }
    return ajax.requestSync(method, '', sent);
  }
  function wrap(fn) {
    return ajaxWrapFunc(fn);
  }
  // Objects are sent as their JSON text, anything else as it is.
  function json(value) {
    return value !== null && typeof value === 'object' ? JSON.stringify(value) : value;
  }
  function jsonOr(value, fallback) {
    return json(value === undefined || value === null ? fallback : value);
  }
  function orDefault(value, fallback) {
    return value === undefined ? fallback : value;
  }
  function orEmpty(value) {
    return value === undefined || value === null ? '' : value;
  }
  function isObject(value) {
    return value !== null && typeof value === 'object';
  }

  var memStore = {
    get: function (path) {
      var a = call('GetMemStore', { path: path });
      if (!a) return undefined;
      switch (a.type) {
        case 'boolean': return a.value === 'true';
        case 'string': return a.value;
        case 'integer': return parseInt(a.value, 10);
        case 'float': return parseFloat(a.value);
        case 'object': return JSON.parse(a.value);
        case 'function': return (0, eval)('(' + a.value + ')');
        default: return undefined;
      }
    },
    set: function (path, value) {
      var text = '';
      if (value) {
        var type = typeof value;
        if (type === 'number') type = value % 1 === 0 ? 'integer' : 'float';
        text = JSON.stringify({
          type: type,
          value: type === 'object' ? JSON.stringify(value) : String(value)
        });
      }
      return call('SetMemStore', { path: path, value: text });
    },
    clear: function (path) {
      return this.set(path, '');
    }
  };

  var hotGather = {
    _enable: undefined,
    _userID: '',
    _productID: '',
    get enable() {
      if (this._enable === undefined) this._enable = call('HotGatherEnable');
      return this._enable;
    },
    init: function (userID, productID) {
      this._userID = userID;
      this._productID = productID;
      return true;
    },
    track: function (theme, data, uid, pid) {
      if (!this.enable) return undefined;
      return call('HotGatherTrack', {
        uid: orDefault(uid, this._userID),
        pid: orDefault(pid, this._productID),
        theme: theme,
        data: json(data)
      });
    }
  };

  var windowCommands = {
    command: function (command) { return call('WindowCommand', { command: command }); },
    box: function () { return call('WindowBox'); },
    move: function (x, y, width, height) {
      return call('WindowMove', { x: x, y: y, width: width, height: height });
    },
    bringToTop: function () { return call('WindowBringToTop'); },
    isZoomed: function () { return call('WindowIsZoomed'); },
    isIconic: function () { return call('WindowIsIconic'); }
  };

  // A callback that registers or removes a lasting function: a function is sent wrapped, any
  // other value sends nothing (which removes the registered function).
  function lastingCallback(method, callback) {
    return call(method, typeof callback === 'function' ? { callback: wrap(callback) } : {});
  }
  // A callback that registers a lasting function, any other value being sent unchanged.
  function eventCallback(method, callback) {
    return call(method, { callback: wrap(callback) });
  }
  function deviceJob(method, kwbSoftId, options, onProgress, onDone) {
    return call(method, {
      kwbSoftId: kwbSoftId,
      options: JSON.stringify(isObject(options) ? options : {}),
      onProgress: wrap(onProgress),
      onDone: wrap(onDone)
    });
  }

  var kwb = {
    get inserted() { return call('KWBInserted'); },
    get id() { return call('KWBID'); },
    get version() { return call('KWBVersion'); },
    get localMirrorPath() { return call('KWBLocalMirrorPath'); },
    get driver() { return call('KWBDriver'); },
    existApp: function (appId, kwbSoftId) {
      return call('KWBExistApp', { appId: appId, kwbSoftId: orEmpty(kwbSoftId) });
    },
    userDataPath: function (productCode) {
      return call('KWBUserDataPath', { productCode: productCode });
    },
    localAppPath: function (productCode) {
      return call('KWBLocalAppPath', { productCode: productCode });
    },
    appInstallPath: function (appId) { return call('KWBAppInstallPath', { appId: appId }); },
    addApp: function (app, onProgress, onDone) {
      if (!app) return false;
      return call('KWBAddApp', { app: json(app), onProgress: wrap(onProgress), onDone: wrap(onDone) });
    },
    installApp: function (appId, onProgress, onDone) {
      return call('KWBInstallApp', { appId: appId, onProgress: wrap(onProgress), onDone: wrap(onDone) });
    },
    getAllAddApps: function () { return call('KWBGetAllAddApps'); },
    getAllInstallApps: function () { return call('KWBGetAllInstallApps'); },
    addTaxpayer: function (data) { return call('KWBAddTaxpayer', { data: json(data) }); },
    delTaxpayer: function (nsrsbh) { return call('KWBDelTaxpayer', { nsrsbh: nsrsbh }); },
    getTaxpayers: function (nsrsbh) { return call('KWBGetTaxpayers', { nsrsbh: orEmpty(nsrsbh) }); },
    modifyTaxpayer: function (sh, data) {
      if (!data) return false;
      return call('KWBModifyTaxpayer', { sh: sh, data: json(data) });
    },
    showPanel: function () { return call('KWBShowPanel'); },
    pullOut: function () { return call('KWBPullOut'); },
    onPullOut: function (callback) { return lastingCallback('KWBOnPullOut', callback); },
    onPullIn: function (callback) { return lastingCallback('KWBOnPullIn', callback); },
    runBsSoft: function (kwbSoftId, options, onProgress, onDone) {
      return deviceJob('KWBRunBsSoft', kwbSoftId, options, onProgress, onDone);
    },
    appInitToLocal: function (kwbSoftId, options, onProgress, onDone) {
      return deviceJob('KWBAppInitToLocal', kwbSoftId, options, onProgress, onDone);
    }
  };

  var appRepo = {
    get enable() { return call('AppRepoEnable'); },
    get pidList() { return call('AppRepoPIDList'); },
    get rootPath() { return call('AppRepoRootPath'); },
    get libfile() { return call('AppRepoLibFile'); },
    add: function (pid, version, path, option) {
      return call('AppRepoAdd', { pid: pid, version: version, path: path, option: jsonOr(option, {}) });
    },
    update: function (pid, version, path) {
      return call('AppRepoUpdate', { pid: pid, version: version, path: path });
    },
    'delete': function (pid) { return call('AppRepoDelete', { pid: pid }); },
    query: function (pid) { return call('AppRepoQuery', { pid: pid }); },
    keeper: function (pid, appPath, option) {
      return call('AppRepoKeeper', { pid: pid, appPath: appPath, option: jsonOr(option, {}) });
    },
    ext: {
      // The product whose extension values `count` counts.
      pid: '',
      get count() { return call('AppRepoExtCount', { pid: this.pid }); },
      get: function (pid, key) { return call('AppRepoExtGet', { pid: pid, key: key }); },
      set: function (pid, key, value) {
        return call('AppRepoExtSet', { pid: pid, key: key, value: json(value) });
      },
      'delete': function (pid, key) { return call('AppRepoExtDelete', { pid: pid, key: key }); },
      'enum': function (pid, index) { return call('AppRepoExtEnum', { pid: pid, index: index }); }
    }
  };

  var account = {
    get enable() { return call('KQAccountEnable'); },
    get appId() { return call('KQAccountAppID'); },
    get appSecret() { return call('KQAccountSecret'); },
    get logined() { return call('KQAccountLogined'); },
    get domain() { return call('KQAccountGetDomain'); },
    set domain(domain) { call('KQAccountSetDomain', { domain: domain }); },
    get loginedUser() { return call('KQAccountGetLoginedUser'); },
    set loginedUser(data) { call('KQAccountSetLoginedUser', { data: json(data) }); },
    config: function (appId, appSecret) {
      return call('KQAccountConfig', { appId: appId, appSecret: appSecret });
    },
    onLoginUserChanged: function (callback) {
      return eventCallback('KQAccountOnLoginUserChanged', callback);
    }
  };

  var webform = {
    get enable() { return call('WebFormEnable'); },
    get companyBindType() { return call('WebFormGetCompanyBindType'); },
    set companyBindType(bindType) { call('WebFormSetCompanyBindType', { bindType: bindType }); },
    show: function (url, width, height, styles) {
      return call('WebFormShow', { url: url, width: width, height: height, styles: jsonOr(styles, {}) });
    },
    modal: function (url, width, height, onDone) {
      return call('WebFormShowModal', { url: url, width: width, height: height, onDone: wrap(onDone) });
    },
    onUpdateUserInfo: function (callback) { return eventCallback('WebFormOnUpdateUserInfo', callback); },
    onAddCompany: function (callback) { return eventCallback('WebFormOnAddCompany', callback); },
    onGetMessage: function (callback) { return eventCallback('WebFormOnGetMessage', callback); }
  };

  function common(method) {
    return function (isCommon) { return call(method, { common: orDefault(isCommon, false) }); };
  }
  function one(method, name) {
    return function (value) {
      var args = {};
      args[name] = value;
      return call(method, args);
    };
  }
  function none(method) {
    return function () { return call(method); };
  }

  return {
    version: '1.0.004',
    SW_NORMAL: 1,
    SW_MINIMIZED: 2,
    SW_MAXIMIZED: 3,
    SW_NOACTIVATE: 4,
    HKEY_CLASSES_ROOT: 0,
    HKEY_CURRENT_USER: 1,
    HKEY_LOCAL_MACHINE: 2,
    HKEY_USERS: 3,
    get downloadDir() { return call('GetDownloadDir'); },
    set downloadDir(dir) { call('SetDownloadDir', { dir: dir }); },
    get debugMode() { return call('GetDebugMode'); },
    set debugMode(mode) { call('SetDebugMode', { mode: mode }); },
    httpConfig: function (config) {
      if (!config) return false;
      return call('HttpConfig', { config: json(config) });
    },
    download: function (url, filename, md5, onProgress, onDone) {
      return call('Download', {
        url: url, filename: filename, md5: md5, onProgress: wrap(onProgress), onDone: wrap(onDone)
      });
    },
    isDownloading: function (url, onProgress, onDone) {
      return call('IsDownloading', { url: url, onProgress: wrap(onProgress), onDone: wrap(onDone) });
    },
    stopDownload: function (url, abort) { return call('StopDownload', { url: url, abort: abort }); },
    getAllDownloadUrls: none('GetAllDownloadUrls'),
    install: function (installFile, cmdline, onDone) {
      return call('Install', { installFile: installFile, cmdline: cmdline, onDone: wrap(onDone) });
    },
    isInstalling: function (cmdline, onDone) {
      return call('IsInstalling', { cmdline: cmdline, onDone: wrap(onDone) });
    },
    silentInstall: function (installFile, cmdline, onProgress, onDone) {
      return call('SilentInstall', {
        installFile: installFile, cmdline: cmdline, onProgress: wrap(onProgress), onDone: wrap(onDone)
      });
    },
    getAllInstallInfos: none('GetAllInstallInfos'),
    postMultipartFormData: function (url, header, data, onDone) {
      return call('PostMultipartFormData', {
        url: url, header: jsonOr(header, {}), data: jsonOr(data, {}), onDone: wrap(onDone)
      });
    },
    getMultipartFormData: function (url, header, onDone) {
      return call('GetMultipartFormData', { url: url, header: jsonOr(header, {}), onDone: wrap(onDone) });
    },
    createTimeStamp: none('CreateTimeStamp'),
    // The three values are optional here; the page method reads them by name.
    createAppKey: function (appId, appSecret, timeStamp) {
      return call('CreateAppKey', {
        appId: orEmpty(appId), appSecret: orEmpty(appSecret), timeStamp: orEmpty(timeStamp)
      });
    },
    createGUID: none('CreateGUID'),
    getStrMd5Code: one('GetStrMd5Code', 'str'),
    getStrSha1Code: one('GetStrSHA1Code', 'str'),
    getCommandLine: none('GetCommandLine'),
    currentProcessFile: none('CurrentProcessFile'),
    currentProcessFilename: none('CurrentProcessFilename'),
    currentProcessDir: none('CurrentProcessDir'),
    currentProcessPath: none('CurrentProcessPath'),
    currentProcessId: none('CurrentProcessId'),
    changeFileExt: function (filename, ext) {
      return call('ChangeFileExt', { filename: filename, ext: ext });
    },
    extractFilePath: one('ExtractFilePath', 'filename'),
    extractFileDir: one('ExtractFileDir', 'filename'),
    extractFileDrive: one('ExtractFileDrive', 'filename'),
    extractFileName: one('ExtractFileName', 'filename'),
    extractFileExt: one('ExtractFileExt', 'filename'),
    extractZipFile: function (zipFile, desDir) {
      return call('ExtractZipFile', { zipFile: zipFile, desDir: desDir });
    },
    forceDir: one('ForceDir', 'dirname'),
    fileExists: one('FileExists', 'filename'),
    getFileSize: one('GetFileSize', 'filename'),
    getFileMd5Code: one('GetFileMd5Code', 'filename'),
    getFileSha1Code: one('GetFileSha1Code', 'filename'),
    getFileStr: function (filename, utf8) {
      return call('GetFileStr', { filename: filename, utf8: orDefault(utf8, true) });
    },
    saveStrToFile: function (filename, str, encoding) {
      return call('SaveStrToFile', { filename: filename, str: str, encoding: encoding || 'utf-8' });
    },
    dirExists: one('DirExists', 'dirname'),
    copyFile: function (srcFile, desFile, failIfExists) {
      return call('CopyFile', { srcFile: srcFile, desFile: desFile, failIfExists: orDefault(failIfExists, true) });
    },
    copyDir: function (srcDir, desDir, ignoreIfExists) {
      return call('CopyDir', { srcDir: srcDir, desDir: desDir, ignoreIfExists: orDefault(ignoreIfExists, true) });
    },
    deleteFile: one('DeleteFile', 'filename'),
    renameFile: function (oldname, newname) {
      return call('RenameFile', { oldname: oldname, newname: newname });
    },
    removeDir: one('RemoveDir', 'dirname'),
    emptyDir: function (dirname, recursive) {
      return call('EmptyDir', { dirname: dirname, recursive: orDefault(recursive, true) });
    },
    getFileVersion: one('GetFileVersion', 'filename'),
    getFileLastModified: one('GetFileLastModified', 'filename'),
    getSystemDrive: none('GetSystemDrive'),
    getDesktopDir: common('GetDesktopDir'),
    getFontsDir: none('GetFontsDir'),
    getProgramsDir: common('GetProgramsDir'),
    getSendToDir: none('GetSendToDir'),
    getStartMenuDir: common('GetStartMenuDir'),
    getStartupDir: common('GetStartupDir'),
    getPathFromLink: one('GetPathFromLink', 'linkfile'),
    getWorkPathFromLink: one('GetWorkPathFromLink', 'linkfile'),
    setPathOfLink: function (linkfile, path) {
      return call('SetPathOfLink', { linkfile: linkfile, path: path });
    },
    createLink: function (linkfile, programPath, programArg, desc) {
      return call('CreateLink', { linkfile: linkfile, programPath: programPath, programArg: programArg, desc: desc });
    },
    envVarExists: one('EnvVarExists', 'varname'),
    getEnvVar: one('GetEnvVar', 'varname'),
    setEnvVar: function (varname, varvalue) {
      return call('SetEnvVar', { varname: varname, varvalue: varvalue });
    },
    regKeyExists: one('RegKeyExists', 'keyname'),
    getRegKeyValue: function (root, keyname) {
      return call('GetRegKeyValue', { root: root, keyname: keyname });
    },
    setRegKeyValue: function (root, keyname, keyvalue) {
      if (typeof keyvalue === 'number') keyvalue = '0x' + (keyvalue >>> 0).toString(16);
      return call('SetRegKeyValue', { root: root, keyname: keyname, keyvalue: keyvalue });
    },
    deleteRegKey: function (root, keyname) {
      return call('DeleteRegKey', { root: root, keyname: keyname });
    },
    getIniSections: one('GetIniSections', 'filename'),
    getIniSectionValues: function (filename, section) {
      return call('GetIniSectionValues', { filename: filename, section: section });
    },
    getIniValue: function (filename, section, key, def) {
      return call('GetIniValue', { filename: filename, section: section, key: key, def: def });
    },
    setIniValue: function (filename, section, key, value) {
      return call('SetIniValue', { filename: filename, section: section, key: key, value: value });
    },
    deleteIniSection: function (filename, section) {
      return call('DeleteIniSection', { filename: filename, section: section });
    },
    deleteIniKey: function (filename, section, key) {
      return call('DeleteIniKey', { filename: filename, section: section, key: key });
    },
    copyStrToClip: one('CopyStrToClip', 'str'),
    getProcessID: one('GetProcessID', 'procname'),
    getProcessFile: one('GetProcessFile', 'processid'),
    killProcess: one('KillProcess', 'procname'),
    restart: function (cmdline) {
      return call('Restart', { cmdline: typeof cmdline === 'string' ? cmdline : '' });
    },
    execAndWait: function (exefile, cmdline, showmode) {
      return call('ExecAndWait', { exefile: exefile, cmdline: cmdline, showmode: showmode });
    },
    shellExecute: function (opera, filename, params, dir, showmode) {
      return call('ShellExecute', { opera: opera, filename: filename, params: params, dir: dir, showmode: showmode });
    },
    createProcess: function (opera, filename, params, dir, showmode) {
      return call('createProcess', { opera: opera, filename: filename, params: params, dir: dir, showmode: showmode });
    },
    getFilesOfDir: one('GetFilesOfDir', 'dirname'),
    getDirInfos: one('GetDirInfos', 'dirname'),
    getAllDrivers: none('GetAllDrivers'),
    diskFree: one('DiskFree', 'drive'),
    diskSize: one('DiskSize', 'drive'),
    needAdminPrivileges: one('NeedAdminPrivileges', 'exefile'),
    memStore: memStore,
    loadLibrary: one('LoadLibrary', 'dllfile'),
    freeLibrary: one('FreeLibrary', 'libModule'),
    log: one('Log', 'msg'),
    evalEncryptScript: function (encryptScript, onDone) {
      return call('EvalEncryptScript', { encryptScript: encryptScript, onDone: wrap(onDone) });
    },
    getZQPortalAppInfo: one('GetZQPortalAppInfo', 'filename'),
    getZQPortalNsrInfos: function (zqpath) {
      return call('GetZQPortalNsrInfos', { zqpath: orEmpty(zqpath) });
    },
    getUrlParams: one('GetUrlParams', 'url'),
    getMacAddress: none('GetMacAddress'),
    getOSInfo: none('GetOSInfo'),
    getMemoryStatus: none('GetMemoryStatus'),
    get areacode() { return call('GetAreaCode'); },
    set areacode(value) { call('SetAreaCode', { value: value }); },
    hotGather: hotGather,
    runFileDialog: function (type, title, defaultFileName, acceptTypes, callback) {
      return call('RunFileDialog', {
        type: type, title: title, defaultFileName: defaultFileName, acceptTypes: acceptTypes,
        callback: wrap(callback)
      });
    },
    aesEncrypt: function (data, key) { return call('AESEncrypt', { data: data, key: orEmpty(key) }); },
    aesDecrypt: function (data, key) { return call('AESDecrypt', { data: data, key: orEmpty(key) }); },
    base64Encode: function (str) { return call('Base64Encode', { str: orEmpty(str) }); },
    base64Decode: function (str) { return call('Base64Decode', { str: orEmpty(str) }); },
    window: windowCommands,
    kwb: kwb,
    appRepo: appRepo,
    KQAccount: account,
    get account() { return account; },
    webform: webform
  };
})('%url%')
